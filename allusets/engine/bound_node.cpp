#include "allusets/engine/bound_node.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace allusets::engine {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Sweeps position i out of (m, g): the matrices of the positions pos[0..k-1]
// given one more member, into (mOut, gOut), both triangles.  With e the
// coefficients of the others on i, m loses e times row i; g, the
// coefficients' weighted cross products, gains what i adds to them.
// Returns what i adds to the trace of the members' scaled inverse.  A pivot
// that is not positive leaves the matrices as they are and the trace
// infinite.
// Matrices are square, row by row, with leading dimension ld (ldOut).
double sweepOut(const double* m, const double* g, std::size_t ld, int i, const int* pos, int k, double own,
                double* mOut, double* gOut, std::size_t ldOut) {
  auto at = [](std::size_t lead, int a, int b) {
    return static_cast<std::size_t>(a) * lead + static_cast<std::size_t>(b);
  };
  const double pivot = m[at(ld, i, i)];
  const bool usable = pivot > 0.0;
  const double gi = std::max(g[at(ld, i, i)], 0.0) + own;
  double e[64], mi[64], gOfI[64];
  for (int a = 0; a < k; ++a) {
    mi[a] = m[at(ld, pos[a], i)];
    gOfI[a] = g[at(ld, pos[a], i)];
    e[a] = usable ? mi[a] / pivot : 0.0;
  }
  for (int a = 0; a < k; ++a) {
    const double* mRow = m + static_cast<std::size_t>(pos[a]) * ld;
    const double* gRow = g + static_cast<std::size_t>(pos[a]) * ld;
    for (int b = 0; b <= a; ++b) {
      const int pb = pos[b];
      const double mv = mRow[pb] - e[a] * mi[b];
      const double gv = gRow[pb] - e[b] * gOfI[a] - e[a] * gOfI[b] + e[a] * e[b] * gi;
      mOut[at(ldOut, a, b)] = mOut[at(ldOut, b, a)] = mv;
      gOut[at(ldOut, a, b)] = gOut[at(ldOut, b, a)] = gv;
    }
  }
  return usable ? gi / pivot : infinity;
}

// Backward elimination of the positions q-1 down to lo of the lower
// triangle in f, updating rows lo.. only.  With `flags`, a pivot at or
// below the problem's dependent level (on either side) is skipped and
// flagged.  Row j ends holding the multipliers of column j (left of its
// diagonal) and its pivot.
void eliminate(const BoundProblem& problem, Node& node, int lo, char* flags) {
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  for (int j = node.q - 1; j >= lo; --j) {
    if (flags) {
      const int v = node.order[static_cast<std::size_t>(j)];
      bool dependent = false;
      for (int s = 0; s < 2; ++s) {
        const double rho = node.side[s].f[node.at(j, j)] / problem.ownOf(s, v);
        dependent = dependent || !(rho > problem.dependentLevel);
      }
      if (dependent) {
        flags[j] = 1;
        continue;
      }
    }
    for (int s = 0; s < 2; ++s) {
      double* const f = node.side[s].f.data();
      double* const fj = f + static_cast<std::size_t>(j) * ld;
      const double pivot = fj[j];
      node.side[s].reciprocal[static_cast<std::size_t>(j)] = 1.0 / pivot;
      for (int k = j - 1; k >= lo; --k) {
        double* const fk = f + static_cast<std::size_t>(k) * ld;
        const double multiplier = fj[k] / pivot;
        for (int l = lo; l <= k; ++l) fk[l] -= multiplier * fj[l];
        fj[k] = multiplier;
      }
    }
  }
}

void copyLowerTriangles(Node& node, int lo) {
  for (int s = 0; s < 2; ++s)
    for (int a = lo; a < node.q; ++a)
      for (int b = lo; b <= a; ++b) node.side[s].f[node.at(a, b)] = node.side[s].m[node.at(a, b)];
}

// Rows m..q-1 of the inverse of the unit lower triangle in f, in place:
// row j is e_j less the sum of F(j, x) times row x of the inverse, x < j.
void invertFactor(Node& node, Side& side, double* row) {
  const int m = node.dependent;
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  for (int j = m; j < node.q; ++j) {
    double* const fj = side.f.data() + static_cast<std::size_t>(j) * ld;
    std::fill(row + m, row + j, 0.0);
    for (int x = m; x < j; ++x) {
      const double multiplier = fj[x];
      const double* vx = side.f.data() + static_cast<std::size_t>(x) * ld;
      for (int l = m; l < x; ++l) row[l] -= multiplier * vx[l];
      row[x] -= multiplier;
    }
    for (int l = m; l < j; ++l) fj[l] = row[l];
  }
}

// The trace of the scaled inverse for S + {ra..rq}, for every a >= m, from
// above: the trace for S plus the trace of M_a^-1 H_a, M_a the trailing
// block of the residual matrix and H = G + D(R).  With M_a^-1 = V' D^-1 V
// (V the inverted factor), that is the sum over l >= a of v_l' H v_l /
// pivot l, and v' H v is at most (sum of |v_j| sqrt(H_jj)) squared, H being
// positive semidefinite.
void boundTraces(const BoundProblem& problem, Node& node, Side& side, int s, double* sums) {
  const int m = node.dependent;
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  std::fill(sums + m, sums + node.q, 0.0);
  for (int j = m; j < node.q; ++j) {
    const double h =
        std::sqrt(std::max(side.g[node.at(j, j)], 0.0) + problem.ownOf(s, node.order[static_cast<std::size_t>(j)]));
    const double* vj = side.f.data() + static_cast<std::size_t>(j) * ld;
    for (int l = m; l < j; ++l) sums[l] += std::fabs(vj[l]) * h;
    sums[j] += h;
  }
  double tail = 0;
  for (int j = node.q - 1; j >= m; --j) {
    tail += sums[j] * sums[j] * side.reciprocal[static_cast<std::size_t>(j)];
    side.bTrace[static_cast<std::size_t>(j)] = side.trace + tail;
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
      bound(static_cast<std::size_t>(capacity_)),
      boundBudget(static_cast<std::size_t>(capacity_)),
      visit(static_cast<std::size_t>(capacity_)),
      visitBudget(static_cast<std::size_t>(capacity_)) {
  const std::size_t n = static_cast<std::size_t>(capacity_);
  for (Side& s : side) {
    s.m.resize(n * n);
    s.g.resize(n * n);
    s.f.resize(n * n);
    s.reciprocal.resize(n);
    s.bTrace.resize(n);
  }
}

RebuildScratch::RebuildScratch(int order) {
  const std::size_t n = static_cast<std::size_t>(order);
  for (int s = 0; s < 2; ++s)
    for (int b = 0; b < 2; ++b) {
      m[s][b].resize(n * n);
      g[s][b].resize(n * n);
    }
  members.reserve(n);
}

void loadNode(const BoundProblem& problem, std::uint64_t code, const int* free, int q, Node& node,
              RebuildScratch& scratch) {
  scratch.members.clear();
  for (std::uint64_t rest = code; rest != 0; rest &= rest - 1) scratch.members.push_back(std::countr_zero(rest));
  const int size = static_cast<int>(scratch.members.size());
  int n = size + q;
  int variables[64];
  for (int a = 0; a < n; ++a) variables[a] = a < size ? scratch.members[static_cast<std::size_t>(a)] : free[a - size];
  for (int s = 0; s < 2; ++s) {
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) {
        const std::size_t k = static_cast<std::size_t>(a) * static_cast<std::size_t>(n) + static_cast<std::size_t>(b);
        scratch.m[s][0][k] = problem.at(s, variables[a], variables[b]);
        scratch.g[s][0][k] = 0.0;
      }
    node.side[s].trace = 0.0;
  }
  // The members swept out one by one, the matrices shrinking from the
  // front, between two buffers.
  double lambda = 1;
  int pos[64];
  for (int j = 0; j < size; ++j) {
    const int from = j % 2;
    const std::size_t ld = static_cast<std::size_t>(n);
    for (int a = 0; a + 1 < n; ++a) pos[a] = a + 1;
    lambda *= lambdaFactor(scratch.m[within][from][0], scratch.m[total][from][0]);
    for (int s = 0; s < 2; ++s)
      node.side[s].trace += sweepOut(scratch.m[s][from].data(), scratch.g[s][from].data(), ld, 0, pos, n - 1,
                                     problem.ownOf(s, variables[j]), scratch.m[s][1 - from].data(),
                                     scratch.g[s][1 - from].data(), ld - 1);
    --n;
  }
  const int last = size % 2;
  node.code = code;
  node.size = size;
  node.q = q;
  node.lambda = lambda;
  node.dependent = 0;
  for (int a = 0; a < q; ++a) {
    node.order[static_cast<std::size_t>(a)] = free[a];
    node.state[static_cast<std::size_t>(a)] = ChildState::unknown;
  }
  for (int s = 0; s < 2; ++s)
    for (int a = 0; a < q; ++a)
      for (int b = 0; b < q; ++b) {
        const std::size_t from =
            static_cast<std::size_t>(a) * static_cast<std::size_t>(q) + static_cast<std::size_t>(b);
        node.side[s].m[node.at(a, b)] = scratch.m[s][last][from];
        node.side[s].g[node.at(a, b)] = scratch.g[s][last][from];
      }
}

void dropFree(Node& node, const char* drop) {
  int kept = 0;
  for (int a = 0; a < node.q; ++a) {
    if (drop[a]) continue;
    int keptB = 0;
    for (int b = 0; b < node.q; ++b) {
      if (drop[b]) continue;
      for (Side& s : node.side) {
        s.m[node.at(kept, keptB)] = s.m[node.at(a, b)];
        s.g[node.at(kept, keptB)] = s.g[node.at(a, b)];
      }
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
  for (Side& s : node.side)
    for (std::vector<double>* x : {&s.m, &s.g}) {
      for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b) scratch[static_cast<std::size_t>(a * q + b)] = (*x)[node.at(from[a], from[b])];
      for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b) (*x)[node.at(a, b)] = scratch[static_cast<std::size_t>(a * q + b)];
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
  node.dependent = 0;
  if (q == 0) return;
  char flags[64] = {};  // by position: found dependent
  copyLowerTriangles(node, 0);
  eliminate(problem, node, 0, flags);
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
    eliminate(problem, node, m, nullptr);
  }
  node.dependent = m;
  for (int s = 0; s < 2; ++s) {
    invertFactor(node, node.side[s], scratch.data());
    boundTraces(problem, node, node.side[s], s, scratch.data() + node.capacity);
  }
  double product = 1;
  for (int j = q - 1; j >= m; --j) {
    // The pivots are still on the diagonal: the inverse overwrote only
    // what lies left of it.
    const std::size_t d = node.at(j, j);
    product *= lambdaFactor(node.side[within].f[d], node.side[total].f[d]);
    node.bound[static_cast<std::size_t>(j)] = node.lambda * product;
    node.boundBudget[static_cast<std::size_t>(j)] =
        BoundProblem::budgetOf(node.size + q - j, node.side[within].bTrace[static_cast<std::size_t>(j)],
                               node.side[total].bTrace[static_cast<std::size_t>(j)]);
  }
  for (int j = 0; j < m; ++j) {
    node.bound[static_cast<std::size_t>(j)] = 0.0;
    node.boundBudget[static_cast<std::size_t>(j)] = 0.0;
  }
}

void orderChild(const Node& node, int i, int* positions, double* keys) {
  const int q = node.q;
  const int m = node.dependent;
  const std::size_t ld = static_cast<std::size_t>(node.capacity);
  int count = 0;
  // Dependent ones first, in their order: their importance is unknown.
  for (int a = i + 1; a < m; ++a) {
    positions[count++] = a;
    keys[a] = infinity;
  }
  const int from = std::max(i, m);
  const Side& w = node.side[within];
  const Side& t = node.side[total];
  for (int k = std::max(i + 1, m); k < q; ++k) {
    const double cW = inverseDiagonal(w.f.data() + static_cast<std::size_t>(k) * ld, w.reciprocal.data(), from, k);
    const double cT = inverseDiagonal(t.f.data() + static_cast<std::size_t>(k) * ld, t.reciprocal.data(), from, k);
    const double key = cW / cT;
    keys[k] = key == key ? key : 0.0;
    positions[count++] = k;
  }
  std::sort(positions, positions + count,
            [keys](int a, int b) { return keys[a] > keys[b] || (keys[a] == keys[b] && a < b); });
}

void estimateChild(const BoundProblem& problem, Node& node, int i) {
  const std::size_t d = node.at(i, i);
  const int v = node.order[static_cast<std::size_t>(i)];
  double trace[2];
  for (int s = 0; s < 2; ++s) {
    const double pivot = node.side[s].m[d];
    trace[s] = node.side[s].trace + (std::max(node.side[s].g[d], 0.0) + problem.ownOf(s, v)) / pivot;
    if (!(pivot > 0.0)) trace[s] = infinity;
  }
  node.visit[static_cast<std::size_t>(i)] = node.lambda * lambdaFactor(node.side[within].m[d], node.side[total].m[d]);
  node.visitBudget[static_cast<std::size_t>(i)] = BoundProblem::budgetOf(node.size + 1, trace[within], trace[total]);
}

void buildChild(const BoundProblem& problem, const Node& parent, int i, const int* positions, Node& child) {
  const int q = parent.q - 1 - i;
  const int v = parent.order[static_cast<std::size_t>(i)];
  child.code = parent.code | std::uint64_t{1} << v;
  child.size = parent.size + 1;
  child.q = q;
  child.lambda = parent.visit[static_cast<std::size_t>(i)];
  child.dependent = 0;
  for (int a = 0; a < q; ++a) {
    child.order[static_cast<std::size_t>(a)] = parent.order[static_cast<std::size_t>(positions[a])];
    child.state[static_cast<std::size_t>(a)] = ChildState::unknown;
  }
  const std::size_t pld = static_cast<std::size_t>(parent.capacity);
  const std::size_t cld = static_cast<std::size_t>(child.capacity);
  for (int s = 0; s < 2; ++s) {
    const Side& from = parent.side[s];
    Side& to = child.side[s];
    to.trace = from.trace + sweepOut(from.m.data(), from.g.data(), pld, i, positions, q, problem.ownOf(s, v),
                                     to.m.data(), to.g.data(), cld);
  }
}

}  // namespace allusets::engine
