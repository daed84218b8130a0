#include "engines/bound/bound_node.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace engines::bound {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Sweeps position i out of (m, g): the matrices of the positions pos[0..k-1]
// given one more member, into (mOut, gOut), both triangles.  With e the
// coefficients of the others on i, m loses e times row i; g, the
// coefficients' weighted cross products, gains what i adds to them.
// Returns what i adds to the trace of the members' scaled inverse.  A pivot
// that is not positive leaves the matrices as they are and the trace
// infinite.  Without g (null), m alone.
// Matrices are square, row by row, with leading dimension ld (ldOut).
double sweepOut(const double* m, const double* g, std::size_t ld, int i, const int* pos, int k, double own,
                double* mOut, double* gOut, std::size_t ldOut) {
  auto at = [](std::size_t lead, int a, int b) {
    return static_cast<std::size_t>(a) * lead + static_cast<std::size_t>(b);
  };
  const double pivot = m[at(ld, i, i)];
  const bool usable = pivot > 0.0;
  double e[64], mi[64], gOfI[64];
  for (int a = 0; a < k; ++a) {
    mi[a] = m[at(ld, pos[a], i)];
    e[a] = usable ? mi[a] / pivot : 0.0;
  }
  if (!g) {
    for (int a = 0; a < k; ++a) {
      const double* mRow = m + static_cast<std::size_t>(pos[a]) * ld;
      double* out = mOut + static_cast<std::size_t>(a) * ldOut;
      for (int b = 0; b <= a; ++b) out[b] = mRow[pos[b]] - e[a] * mi[b];
    }
    for (int a = 0; a < k; ++a)
      for (int b = 0; b < a; ++b) mOut[at(ldOut, b, a)] = mOut[at(ldOut, a, b)];
    return 0.0;
  }
  const double gi = std::max(g[at(ld, i, i)], 0.0) + own;
  for (int a = 0; a < k; ++a) gOfI[a] = g[at(ld, pos[a], i)];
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

// Column c of the inverse at its applied state, over the positions after
// c, into u: from the node's own n, or for a light node from its parent's
// inverse with the parent's pending removals.
void appliedColumn(const Node& node, int s, int c, double* u) {
  if (!node.light) {
    for (int j = c + 1; j < node.q; ++j) u[j] = node.side[s].n[node.at(j, c)];
    return;
  }
  const Node& source = *node.source;
  const Side& from = source.side[s];
  const int pc = node.map[static_cast<std::size_t>(c)];
  for (int j = c + 1; j < node.q; ++j) u[j] = from.n[source.at(node.map[static_cast<std::size_t>(j)], pc)];
  for (int l = source.applied; l < source.current; ++l) {
    const double* ul = from.removed.data() + source.at(l, 0);
    const double e = ul[pc] * from.reciprocal[static_cast<std::size_t>(l)];
    for (int j = c + 1; j < node.q; ++j) u[j] -= e * ul[node.map[static_cast<std::size_t>(j)]];
  }
}

}  // namespace

Node::Node(int capacity_)
    : capacity(capacity_),
      map(static_cast<std::size_t>(capacity_)),
      order(static_cast<std::size_t>(capacity_)),
      state(static_cast<std::size_t>(capacity_)),
      visit(static_cast<std::size_t>(capacity_)),
      visitBudget(static_cast<std::size_t>(capacity_)) {
  const std::size_t n = static_cast<std::size_t>(capacity_);
  for (Side& s : side) {
    s.m.resize(n * n);
    s.g.resize(n * n);
    s.n.resize(n * n);
    s.removed.resize(n * n);
    s.diagonal.resize(n);
    s.f.resize(n * n);
    s.reciprocal.resize(n);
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
  node.unfactored = true;
  node.hasG = true;
  node.light = false;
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
  node.unfactored = true;
}

void permuteFree(Node& node, const int* from, std::vector<double>& scratch) {
  const int q = node.q;
  for (Side& s : node.side)
    for (std::vector<double>* x : {&s.m, &s.g, &s.n}) {
      if (x == &s.n && node.unfactored) continue;
      for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b) scratch[static_cast<std::size_t>(a * q + b)] = (*x)[node.at(from[a], from[b])];
      for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b) (*x)[node.at(a, b)] = scratch[static_cast<std::size_t>(a * q + b)];
    }
  int order[64];
  ChildState state[64];
  double diagonal[2][64];
  for (int a = 0; a < q; ++a) {
    order[a] = node.order[static_cast<std::size_t>(from[a])];
    state[a] = node.state[static_cast<std::size_t>(from[a])];
    for (int s = 0; s < 2; ++s) diagonal[s][a] = node.side[s].diagonal[static_cast<std::size_t>(from[a])];
  }
  for (int a = 0; a < q; ++a) {
    node.order[static_cast<std::size_t>(a)] = order[a];
    node.state[static_cast<std::size_t>(a)] = state[a];
    for (int s = 0; s < 2; ++s) node.side[s].diagonal[static_cast<std::size_t>(a)] = diagonal[s][a];
  }
}

void factorNode(const BoundProblem& problem, Node& node, std::vector<double>& scratch) {
  const int q = node.q;
  node.dependent = 0;
  node.unfactored = false;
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
    node.unfactored = true;
    permuteFree(node, from, scratch);
    node.unfactored = false;
    copyLowerTriangles(node, m);
    eliminate(problem, node, m, nullptr);
  }
  node.dependent = m;
  double lambda = node.lambda;
  for (int j = q - 1; j >= m; --j)
    lambda *= lambdaFactor(node.side[within].f[node.at(j, j)], node.side[total].f[node.at(j, j)]);
  node.wholeLambda = lambda;
  // N = V' D^-1 V, V the inverse of the factor (held transposed, row by
  // row), and the trace of the whole set's scaled inverse: that of S plus
  // that of N (G + D(R)).
  double trace[2];
  for (int s = 0; s < 2; ++s) {
    Side& side = node.side[s];
    invertFactor(node, side, scratch.data());
    for (int j = m; j < q; ++j) side.f[node.at(j, j)] = 1.0;
    trace[s] = node.hasG ? side.trace : infinity;
    for (int j = m; j < q; ++j) {
      const double* vj = side.f.data() + node.at(j, 0);
      for (int k = m; k <= j; ++k) {
        const double* vk = side.f.data() + node.at(k, 0);
        double sum = 0;
        for (int l = m; l <= k; ++l) sum += vj[l] * vk[l] * side.reciprocal[static_cast<std::size_t>(l)];
        side.n[node.at(j, k)] = side.n[node.at(k, j)] = sum;
        const double weight =
            side.g[node.at(j, k)] + (j == k ? problem.ownOf(s, node.order[static_cast<std::size_t>(j)]) : 0.0);
        trace[s] += (j == k ? 1.0 : 2.0) * sum * weight;
      }
    }
  }
  node.wholeBudget = BoundProblem::budgetOf(node.size + q - m, trace[within], trace[total]);
  node.current = node.applied = m;
  for (Side& side : node.side)
    for (int j = m; j < q; ++j) side.diagonal[static_cast<std::size_t>(j)] = side.n[node.at(j, j)];
}

double removalFactor(const Node& node, int c) {
  const double pivotW = node.side[within].diagonal[static_cast<std::size_t>(c)];
  const double pivotT = node.side[total].diagonal[static_cast<std::size_t>(c)];
  if (!(pivotW > 0.0) || !(pivotT > 0.0)) return 0.0;
  return lambdaFactor(pivotT, pivotW);
}

void removeFromInverse(Node& node, int c) {
  for (int s = 0; s < 2; ++s) {
    Side& side = node.side[s];
    // Column c of the inverse as it stands: the applied one less the
    // removals pending.
    const double pivot = side.diagonal[static_cast<std::size_t>(c)];
    const double reciprocal = pivot > 0.0 ? 1.0 / pivot : 0.0;
    side.reciprocal[static_cast<std::size_t>(c)] = reciprocal;
    double* const u = side.removed.data() + node.at(c, 0);
    appliedColumn(node, s, c, u);
    for (int l = node.applied; l < c; ++l) {
      const double* ul = side.removed.data() + node.at(l, 0);
      const double e = ul[c] * side.reciprocal[static_cast<std::size_t>(l)];
      for (int j = c + 1; j < node.q; ++j) u[j] -= e * ul[j];
    }
    for (int j = c + 1; j < node.q; ++j) side.diagonal[static_cast<std::size_t>(j)] -= u[j] * u[j] * reciprocal;
  }
  node.current = c + 1;
}

void applyRemovals(Node& node) {
  const int from = node.current;
  for (Side& side : node.side)
    for (int l = node.applied; l < from; ++l) {
      const double* ul = side.removed.data() + node.at(l, 0);
      const double reciprocal = side.reciprocal[static_cast<std::size_t>(l)];
      for (int j = from; j < node.q; ++j) {
        double* const nj = side.n.data() + node.at(j, 0);
        const double e = ul[j] * reciprocal;
        for (int k = from; k < node.q; ++k) nj[k] -= e * ul[k];
      }
    }
  node.applied = from;
}

void orderChild(const Node& node, int c, int* positions, std::uint64_t* keys) {
  const int q = node.q;
  const int m = node.dependent;
  int count = 0;
  // Dependent ones first, in their order: their importance is unknown.
  for (int a = c + 1; a < m; ++a) positions[count++] = a;
  // The others by importance, largest first, equals in their order: the
  // keys are positive, so their bits order them as numbers do; the low bits
  // make way for the position.
  std::uint64_t* const packed = keys;
  int others = 0;
  for (int k = std::max(c + 1, m); k < q; ++k) {
    const double key = node.side[within].diagonal[static_cast<std::size_t>(k)] /
                       node.side[total].diagonal[static_cast<std::size_t>(k)];
    const std::uint64_t bits = key > 0.0 ? std::bit_cast<std::uint64_t>(key) : 0;  // NaN and worse: last
    packed[others++] = (~bits & ~std::uint64_t{63}) | static_cast<std::uint64_t>(k);
  }
  std::sort(packed, packed + others);
  for (int a = 0; a < others; ++a) positions[count++] = static_cast<int>(packed[a] & 63);
}

void estimateChild(const BoundProblem& problem, Node& node, int c) {
  const std::size_t d = node.at(c, c);
  node.visit[static_cast<std::size_t>(c)] = node.lambda * lambdaFactor(node.side[within].m[d], node.side[total].m[d]);
  if (c >= node.dependent) {
    // S + {rc} lies within the whole set.
    node.visitBudget[static_cast<std::size_t>(c)] = node.wholeBudget;
    return;
  }
  const int v = node.order[static_cast<std::size_t>(c)];
  double trace[2];
  for (int s = 0; s < 2; ++s) {
    const double pivot = node.side[s].m[d];
    trace[s] = node.side[s].trace + (std::max(node.side[s].g[d], 0.0) + problem.ownOf(s, v)) / pivot;
    if (!(pivot > 0.0) || !node.hasG) trace[s] = infinity;
  }
  node.visitBudget[static_cast<std::size_t>(c)] = BoundProblem::budgetOf(node.size + 1, trace[within], trace[total]);
}

namespace {

// What a child built from its parent takes over from it.
void startChild(const Node& parent, int c, const int* positions, double bound, Node& child) {
  const int q = parent.q - 1 - c;
  child.code = parent.code | std::uint64_t{1} << parent.order[static_cast<std::size_t>(c)];
  child.size = parent.size + 1;
  child.q = q;
  child.lambda = parent.visit[static_cast<std::size_t>(c)];
  child.dependent = 0;
  child.unfactored = false;
  child.hasG = false;
  child.wholeLambda = bound;
  child.wholeBudget = parent.wholeBudget;
  child.current = child.applied = 0;
  for (int a = 0; a < q; ++a) {
    child.order[static_cast<std::size_t>(a)] = parent.order[static_cast<std::size_t>(positions[a])];
    child.state[static_cast<std::size_t>(a)] = ChildState::unknown;
  }
}

}  // namespace

void buildLightChild(const Node& parent, int c, const int* positions, double bound, Node& child) {
  startChild(parent, c, positions, bound, child);
  child.light = true;
  child.source = &parent;
  for (int a = 0; a < child.q; ++a) {
    const int pa = positions[a];
    child.map[static_cast<std::size_t>(a)] = pa;
    for (int s = 0; s < 2; ++s) {
      // As the sweep of a full child computes it.
      const double pivot = parent.m(s, c, c);
      const double mi = parent.m(s, pa, c);
      const double e = pivot > 0.0 ? mi / pivot : 0.0;
      child.side[s].m[child.at(a, a)] = parent.m(s, pa, pa) - e * mi;
      child.side[s].diagonal[static_cast<std::size_t>(a)] = parent.side[s].diagonal[static_cast<std::size_t>(pa)];
    }
  }
}

void buildChild(const Node& parent, int c, const int* positions, double bound, Node& child) {
  const int q = parent.q - 1 - c;
  startChild(parent, c, positions, bound, child);
  child.light = false;
  const std::size_t pld = static_cast<std::size_t>(parent.capacity);
  const std::size_t cld = static_cast<std::size_t>(child.capacity);
  for (int s = 0; s < 2; ++s) {
    sweepOut(parent.side[s].m.data(), nullptr, pld, c, positions, q, 0.0, child.side[s].m.data(), nullptr, cld);
    for (int a = 0; a < q; ++a) {
      const double* from = parent.side[s].n.data() + parent.at(positions[a], 0);
      double* to = child.side[s].n.data() + child.at(a, 0);
      for (int b = 0; b < q; ++b) to[b] = from[positions[b]];
      child.side[s].diagonal[static_cast<std::size_t>(a)] = to[a];
    }
  }
}

}  // namespace engines::bound
