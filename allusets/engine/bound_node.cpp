#include "allusets/engine/bound_node.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace allusets::engine {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Backward elimination of the positions hi-1 down to lo of the lower
// triangles in fw/ft, updating rows lo.. only.  With `flags`, a pivot at or
// below the problem's dependent level is skipped and flagged.  Row j ends
// holding the multipliers of column j (left of its diagonal) and its pivot.
void eliminate(const BoundProblem& problem, Node& node, int lo, int hi, char* flags) {
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  double* const fw = node.fw.data();
  double* const ft = node.ft.data();
  for (int j = hi - 1; j >= lo; --j) {
    double* const wj = fw + static_cast<std::size_t>(j) * ld;
    double* const tj = ft + static_cast<std::size_t>(j) * ld;
    const double dW = wj[j];
    const double dT = tj[j];
    if (flags) {
      const int v = node.order[static_cast<std::size_t>(j)];
      const double rhoW = dW / problem.ownWithin[static_cast<std::size_t>(v)];
      const double rhoT = dT / problem.ownTotal[static_cast<std::size_t>(v)];
      if (!(rhoW > problem.dependentLevel) || !(rhoT > problem.dependentLevel)) {
        flags[j] = 1;
        continue;
      }
    }
    node.iw[static_cast<std::size_t>(j)] = 1.0 / dW;
    node.it[static_cast<std::size_t>(j)] = 1.0 / dT;
    for (int k = j - 1; k >= lo; --k) {
      double* const wk = fw + static_cast<std::size_t>(k) * ld;
      double* const tk = ft + static_cast<std::size_t>(k) * ld;
      const double gW = wj[k] / dW;
      const double gT = tj[k] / dT;
      for (int l = lo; l <= k; ++l) {
        wk[l] -= gW * wj[l];
        tk[l] -= gT * tj[l];
      }
      wj[k] = gW;
      tj[k] = gT;
    }
  }
}

void copyLowerTriangles(Node& node, int lo) {
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  for (int a = lo; a < node.q; ++a) {
    const std::size_t row = static_cast<std::size_t>(a) * ld;
    std::copy(node.mw.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(lo)),
              node.mw.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(a) + 1),
              node.fw.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(lo)));
    std::copy(node.mt.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(lo)),
              node.mt.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(a) + 1),
              node.ft.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(lo)));
  }
}

// Sum over l = from..k of row k of an inverted factor squared, each over
// pivot l: the diagonal element k of the inverse of the trailing block
// from..q-1.
double inverseDiagonal(const double* row, const double* reciprocal, int from, int k) {
  double sum = reciprocal[k];
  for (int l = from; l < k; ++l) sum += row[l] * row[l] * reciprocal[l];
  return sum;
}

}  // namespace

Node::Node(int capacity_)
    : capacity(capacity_),
      order(static_cast<std::size_t>(capacity_)),
      state(static_cast<std::size_t>(capacity_)),
      mw(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(capacity_)),
      mt(mw.size()),
      fw(mw.size()),
      ft(mw.size()),
      iw(static_cast<std::size_t>(capacity_)),
      it(static_cast<std::size_t>(capacity_)),
      bound(static_cast<std::size_t>(capacity_)),
      boundBudget(static_cast<std::size_t>(capacity_)),
      visit(static_cast<std::size_t>(capacity_)),
      visitBudget(static_cast<std::size_t>(capacity_)) {}

RebuildScratch::RebuildScratch(int order)
    : w(static_cast<std::size_t>(order) * static_cast<std::size_t>(order)), t(w.size()) {
  members.reserve(static_cast<std::size_t>(order));
}

void loadNode(const BoundProblem& problem, std::uint64_t code, const int* free, int q, Node& node,
              RebuildScratch& scratch) {
  scratch.members.clear();
  for (std::uint64_t rest = code; rest != 0; rest &= rest - 1) scratch.members.push_back(std::countr_zero(rest));
  const int s = static_cast<int>(scratch.members.size());
  const int n = s + q;
  auto variable = [&](int a) { return a < s ? scratch.members[static_cast<std::size_t>(a)] : free[a - s]; };
  const std::size_t ld = static_cast<std::size_t>(n);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b <= a; ++b) {
      scratch.w[static_cast<std::size_t>(a) * ld + static_cast<std::size_t>(b)] = problem.wAt(variable(a), variable(b));
      scratch.t[static_cast<std::size_t>(a) * ld + static_cast<std::size_t>(b)] = problem.tAt(variable(a), variable(b));
    }
  double lambda = 1;
  double budget = 0;
  for (int j = 0; j < s; ++j) {
    const double* wj = scratch.w.data() + static_cast<std::size_t>(j) * ld;
    const double* tj = scratch.t.data() + static_cast<std::size_t>(j) * ld;
    const double dW = wj[j];
    const double dT = tj[j];
    const int v = variable(j);
    budget += problem.budgetOf(dW / problem.ownWithin[static_cast<std::size_t>(v)],
                               dT / problem.ownTotal[static_cast<std::size_t>(v)]);
    if (!(dW > 0.0) || !(dT > 0.0)) continue;  // nothing to sweep with; the budget says so
    lambda *= lambdaFactor(dW, dT);
    // Column j below the diagonal is row j's entries of the rows after it.
    for (int k = j + 1; k < n; ++k) {
      double* wk = scratch.w.data() + static_cast<std::size_t>(k) * ld;
      double* tk = scratch.t.data() + static_cast<std::size_t>(k) * ld;
      const double gW = wk[j] / dW;
      const double gT = tk[j] / dT;
      for (int l = j + 1; l <= k; ++l) {
        const double* wl = scratch.w.data() + static_cast<std::size_t>(l) * ld;
        const double* tl = scratch.t.data() + static_cast<std::size_t>(l) * ld;
        wk[l] -= gW * wl[j];
        tk[l] -= gT * tl[j];
      }
    }
  }
  node.code = code;
  node.size = s;
  node.q = q;
  node.lambda = lambda;
  node.budget = budget;
  node.dependent = 0;
  node.inverted = false;
  for (int a = 0; a < q; ++a) {
    node.order[static_cast<std::size_t>(a)] = free[a];
    node.state[static_cast<std::size_t>(a)] = ChildState::unknown;
    for (int b = 0; b <= a; ++b) {
      const std::size_t from = static_cast<std::size_t>(s + a) * ld + static_cast<std::size_t>(s + b);
      node.w(a, b) = node.w(b, a) = scratch.w[from];
      node.t(a, b) = node.t(b, a) = scratch.t[from];
    }
  }
}

void dropFree(Node& node, const char* drop) {
  int kept = 0;
  for (int a = 0; a < node.q; ++a) {
    if (drop[a]) continue;
    int keptB = 0;
    for (int b = 0; b < node.q; ++b) {
      if (drop[b]) continue;
      node.w(kept, keptB) = node.w(a, b);
      node.t(kept, keptB) = node.t(a, b);
      ++keptB;
    }
    node.order[static_cast<std::size_t>(kept)] = node.order[static_cast<std::size_t>(a)];
    node.state[static_cast<std::size_t>(kept)] = node.state[static_cast<std::size_t>(a)];
    ++kept;
  }
  node.q = kept;
}

void permuteFree(Node& node, const int* from, std::vector<double>& scratch) {
  const int q = node.q;
  const std::size_t qq = static_cast<std::size_t>(q) * static_cast<std::size_t>(q);
  scratch.resize(std::max(scratch.size(), 2 * qq));
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b) {
      scratch[static_cast<std::size_t>(a * q + b)] = node.w(from[a], from[b]);
      scratch[qq + static_cast<std::size_t>(a * q + b)] = node.t(from[a], from[b]);
    }
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b) {
      node.w(a, b) = scratch[static_cast<std::size_t>(a * q + b)];
      node.t(a, b) = scratch[qq + static_cast<std::size_t>(a * q + b)];
    }
  int order[64];
  ChildState state[64];
  for (int a = 0; a < q; ++a) {
    order[a] = node.order[static_cast<std::size_t>(from[a])];
    state[a] = node.state[static_cast<std::size_t>(from[a])];
  }
  for (int a = 0; a < q; ++a) {
    node.order[static_cast<std::size_t>(a)] = order[a];
    node.state[static_cast<std::size_t>(a)] = state[a];
  }
}

void factorAndBound(const BoundProblem& problem, Node& node, std::vector<double>& scratch) {
  const int q = node.q;
  node.inverted = false;
  node.dependent = 0;
  if (q == 0) return;
  char flags[64] = {};  // by position: found dependent
  copyLowerTriangles(node, 0);
  eliminate(problem, node, 0, q, flags);
  int m = 0;
  for (int a = 0; a < q; ++a) m += flags[a];
  if (m > 0) {
    // The dependent ones to the front, the others after them in their
    // order; factoring the others again gives the same pivots, since the
    // skipped ones took no part in their elimination.
    int from[64];
    int k = 0;
    for (int a = 0; a < q; ++a)
      if (flags[a]) from[k++] = a;
    for (int a = 0; a < q; ++a)
      if (!flags[a]) from[k++] = a;
    permuteFree(node, from, scratch);
    copyLowerTriangles(node, m);
    eliminate(problem, node, m, q, nullptr);
  }
  node.dependent = m;
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  double product = 1;
  double budget = 0;
  for (int j = q - 1; j >= m; --j) {
    const std::size_t d = static_cast<std::size_t>(j) * ld + static_cast<std::size_t>(j);
    const int v = node.order[static_cast<std::size_t>(j)];
    product *= lambdaFactor(node.fw[d], node.ft[d]);
    budget += problem.budgetOf(node.fw[d] / problem.ownWithin[static_cast<std::size_t>(v)],
                               node.ft[d] / problem.ownTotal[static_cast<std::size_t>(v)]);
    node.bound[static_cast<std::size_t>(j)] = node.lambda * product;
    node.boundBudget[static_cast<std::size_t>(j)] = node.budget + budget;
  }
  for (int j = 0; j < m; ++j) {
    node.bound[static_cast<std::size_t>(j)] = 0.0;
    node.boundBudget[static_cast<std::size_t>(j)] = 0.0;
  }
}

void invertFactors(Node& node, std::vector<double>& scratch) {
  if (node.inverted) return;
  node.inverted = true;
  const int m = node.dependent;
  const int q = node.q;
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  scratch.resize(std::max(scratch.size(), 2 * ld));
  double* const rowW = scratch.data();
  double* const rowT = scratch.data() + ld;
  // Row j of the inverse of a unit lower triangle F: e_j minus the sum of
  // F(j, x) times row x of the inverse, x < j.
  for (int j = m; j < q; ++j) {
    double* const fwj = node.fw.data() + static_cast<std::size_t>(j) * ld;
    double* const ftj = node.ft.data() + static_cast<std::size_t>(j) * ld;
    std::fill(rowW + m, rowW + j, 0.0);
    std::fill(rowT + m, rowT + j, 0.0);
    for (int x = m; x < j; ++x) {
      const double gW = fwj[x];
      const double gT = ftj[x];
      const double* vwx = node.fw.data() + static_cast<std::size_t>(x) * ld;
      const double* vtx = node.ft.data() + static_cast<std::size_t>(x) * ld;
      for (int l = m; l < x; ++l) {
        rowW[l] -= gW * vwx[l];
        rowT[l] -= gT * vtx[l];
      }
      rowW[x] -= gW;
      rowT[x] -= gT;
    }
    std::copy(rowW + m, rowW + j, fwj + m);
    std::copy(rowT + m, rowT + j, ftj + m);
  }
}

void orderChild(const Node& node, int i, int* positions, double* keys) {
  const int q = node.q;
  const int m = node.dependent;
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  int count = 0;
  // Dependent ones first, in their order: their importance is unknown.
  for (int a = i + 1; a < m; ++a) {
    positions[count] = a;
    keys[a] = infinity;
    ++count;
  }
  const int from = std::max(i, m);
  for (int k = std::max(i + 1, m); k < q; ++k) {
    const double cW = inverseDiagonal(node.fw.data() + static_cast<std::size_t>(k) * ld, node.iw.data(), from, k);
    const double cT = inverseDiagonal(node.ft.data() + static_cast<std::size_t>(k) * ld, node.it.data(), from, k);
    const double key = cW / cT;
    keys[k] = key == key ? key : 0.0;
    positions[count++] = k;
  }
  std::sort(positions, positions + count,
            [keys](int a, int b) { return keys[a] > keys[b] || (keys[a] == keys[b] && a < b); });
}

void buildChild(const Node& parent, int i, const int* positions, Node& child) {
  const int q = parent.q - 1 - i;
  const double pivotW = parent.w(i, i);
  const double pivotT = parent.t(i, i);
  const bool sweep = pivotW > 0.0 && pivotT > 0.0;
  child.code = parent.code | std::uint64_t{1} << parent.order[static_cast<std::size_t>(i)];
  child.size = parent.size + 1;
  child.q = q;
  child.lambda = parent.visit[static_cast<std::size_t>(i)];
  child.budget = sweep ? parent.visitBudget[static_cast<std::size_t>(i)] : infinity;
  child.dependent = 0;
  child.inverted = false;
  for (int a = 0; a < q; ++a) {
    const int pa = positions[a];
    child.order[static_cast<std::size_t>(a)] = parent.order[static_cast<std::size_t>(pa)];
    child.state[static_cast<std::size_t>(a)] = ChildState::unknown;
    const double gW = sweep ? parent.w(pa, i) / pivotW : 0.0;
    const double gT = sweep ? parent.t(pa, i) / pivotT : 0.0;
    for (int b = 0; b <= a; ++b) {
      const int pb = positions[b];
      const double w = parent.w(pa, pb) - gW * parent.w(pb, i);
      const double t = parent.t(pa, pb) - gT * parent.t(pb, i);
      child.w(a, b) = child.w(b, a) = w;
      child.t(a, b) = child.t(b, a) = t;
    }
  }
}

}  // namespace allusets::engine
