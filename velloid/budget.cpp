// Checks of the page budget (budget.h).
#include "budget.h"

bool budget_sane_matrix(const Mat& m) {
    return budget_sane(m.a) && budget_sane(m.b) && budget_sane(m.c) && budget_sane(m.d) && budget_sane(m.e) &&
           budget_sane(m.f);
}
