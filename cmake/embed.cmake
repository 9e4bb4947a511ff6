# vemora_embed(<target> <symbol> <input file>)
# Adds to <target> a generated source defining
#   extern "C" const unsigned char <symbol>[];  extern "C" const unsigned long <symbol>_size;
# holding the input's bytes (followed by a NUL that the size does not count, so text files read
# as C strings). The assembler copies the file, so large inputs cost nothing at configure time.
function(vemora_embed target symbol input)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
  file(WRITE ${out}.tmp
"// generated from ${input}
__asm__(\".section .rodata\\n\"
        \".global ${symbol}\\n.hidden ${symbol}\\n.balign 16\\n${symbol}:\\n\"
        \".incbin \\\"${input}\\\"\\n\"
        \"${symbol}_end:\\n.byte 0\\n.previous\\n\");
extern \"C\" const unsigned char ${symbol}[];
extern \"C\" const unsigned char ${symbol}_end[];
extern \"C\" const unsigned long ${symbol}_size;
extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned long ${symbol}_size =
    (unsigned long)(${symbol}_end - ${symbol});
")
  file(COPY_FILE ${out}.tmp ${out} ONLY_IF_DIFFERENT)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${input})
  target_sources(${target} PRIVATE ${out})
endfunction()
