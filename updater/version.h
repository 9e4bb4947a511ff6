// version.h — release versions: "2 to 4 groups of decimal digits separated by dots".
#pragma once

// 1 when v is 2 to 4 non-empty groups of decimal digits separated by "." and nothing else.
int uver_valid(const char* v);
// The number of dot-separated groups of a valid version (0 for an invalid one).
int uver_groups(const char* v);
// 1 when a is newer than b. Up to four groups from the left, a missing or empty group counts as
// 0, leading zeros are ignored, groups compare as numbers of any length.
int uver_newer(const char* a, const char* b);
