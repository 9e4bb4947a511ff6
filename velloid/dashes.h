// Dashed-line merging and corner completion over one build's dash candidates and stroked edges.
#ifndef VELLOID_DASHES_H
#define VELLOID_DASHES_H

#include <vector>

struct BuildScratch;
struct BudgetCounts;

// What dashed-line merging found on a page (diagnostics for tests and tools).
struct DashStats {
    int candidates = 0, dots = 0, dashedLines = 0, crossings = 0;
};

// Appends the merged lines' ends, dots and crossings to corners; reads s.dashCands and s.edges.
// Crossings are looked for up to BUDGET_CROSSING_TESTS segment pairs; when that runs out the
// rest are left out and counted once in left->overBudget.
DashStats dashes_merge(const BuildScratch& s, std::vector<float>& corners, BudgetCounts* left = nullptr);

#endif
