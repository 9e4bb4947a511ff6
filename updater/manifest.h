// manifest.h — the signed release manifest: the update key, verifying a manifest and its
// signature, the artifact of this platform, and the release notes built from the changelog.
//
// A manifest is trusted only after its signature verifies with the update key (built in, or the
// `key_file=` of update.conf). Messages set in g_ucfg.verify_msg, in the order they can arise:
// "bundle has no update key", "bad signature encoding", "manifest signature check failed",
// "manifest is malformed", "manifest has a bad version".
//
// RESULTS
//   0 success, -1 failure.
#pragma once

#include "json.h"

#include <string>

// The artifact table's platform key and the installer's name pattern on this platform.
#define UMAN_PLATFORM "linux-x64"
#define UMAN_INSTALLER_SUFFIX ".run"

// Parses the update key into g_ucfg.key_point; g_ucfg.key_ok tells whether it is usable.
void uman_load_key(void);
// Verifies a manifest file against its signature file; on success out is the parsed manifest and
// g_ucfg.manifest_version its version (up to 127 bytes).
int uman_verify_pair(const char* manifest_path, const char* sig_path, UJson* out);
// The same for texts in memory (the signature as base64 text).
int uman_verify_text(const std::string& manifest, const std::string& sig, UJson* out);
// A field of this app's artifact for this platform ("url", "size", "sha256"); 1 found, 0 not.
int uman_artifact(const UJson* manifest, const char* field, std::string* out);
// The release notes: "V\tversion\tdate\n" per changelog entry (only versions newer than the
// installed one unless all), then "I\tkind\tscope\ttext\n" per item; tabs, CR and LF removed
// from every field, every line cut to 2,047 bytes.
std::string uman_notes(const UJson* manifest, const char* installed, int all);
