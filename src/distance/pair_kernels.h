#pragma once
// The pair loop of the distance matrix: every pair (i, l), l < i, of observations, each
// distance summed over the variables in increasing order exactly as a plain loop sums it.
// Speed comes from working on many pairs at once, never from reordering one sum.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cpu/kernel_sets.h"

namespace vlx::distance {

// The scaled values of the included variables, packed for the pair kernels: the
// observations in blocks of four; a block holds its variables one after another, the
// four observations of each side by side. A block of variable values is then one SIMD
// load, and one observation's values follow each other four places apart.
struct PackedPanel {
    static constexpr int block_size = 4;
    double* values = nullptr;
    int observations = 0;
    int variables = 0;

    static std::size_t blocks_for(int observations) {
        return (static_cast<std::size_t>(observations) + block_size - 1) / block_size;
    }
    static std::size_t size_for(int observations, int variables) {
        return blocks_for(observations) * block_size * static_cast<std::size_t>(variables);
    }
    std::size_t offset(int i, int j) const {
        return (static_cast<std::size_t>(i / block_size) * variables + j) * block_size +
               i % block_size;
    }
    double& at(int i, int j) { return values[offset(i, j)]; }
    double at(int i, int j) const { return values[offset(i, j)]; }
    // Doubles from one block to the next.
    std::size_t block_stride() const { return block_size * static_cast<std::size_t>(variables); }
    // The start of block b: variable j of its observations at block(b) + j * block_size.
    const double* block(std::size_t b) const { return values + b * block_stride(); }
};

// For the Canberra count of contributing variables: bit j of observation i's words is
// set when the observation's value on included variable j is positive.
struct PositiveSets {
    const std::uint64_t* words = nullptr;
    int words_per_observation = 0;

    static int words_for(int variables) { return (variables + 63) / 64; }
    const std::uint64_t* of(int i) const {
        return words + static_cast<std::size_t>(i) * words_per_observation;
    }
    // Variables positive in observation i or l.
    int in_either(int i, int l) const {
        const std::uint64_t* a = of(i);
        const std::uint64_t* b = of(l);
        int count = 0;
        for (int w = 0; w < words_per_observation; ++w) count += std::popcount(a[w] | b[w]);
        return count;
    }
    bool any(int i) const {
        const std::uint64_t* a = of(i);
        for (int w = 0; w < words_per_observation; ++w)
            if (a[w] != 0) return true;
        return false;
    }
};

// The strictly lower triangle packed by rows: the distances of observation i (from 0)
// to observations 0, ..., i-1 start at element i(i-1)/2.
inline double* packed_row(double* d, int i) {
    return d + static_cast<std::ptrdiff_t>(i) * (i - 1) / 2;
}

// One pair, plainly: the kernels' own reference for pairs that fill no lane block.
inline double bray_curtis_pair(const PackedPanel& panel, const double* totals, int i, int l) {
    double sum = 0;
    for (int j = 0; j < panel.variables; ++j) sum += std::fabs(panel.at(i, j) - panel.at(l, j));
    return sum / (totals[i] + totals[l]);
}

// The panel of a Canberra call holds the values with every value that is not positive
// replaced by the variable's zero substitute, which must be positive and finite: a
// variable zero in both observations then adds |v - v| / 2v = 0, as if it added nothing.
inline double canberra_pair(const PackedPanel& panel, const PositiveSets& positive, int i,
                            int l) {
    double sum = 0;
    for (int j = 0; j < panel.variables; ++j) {
        const double a = panel.at(i, j), b = panel.at(l, j);
        sum += std::fabs(a - b) / (a + b);
    }
    return sum / positive.in_either(i, l);
}

// One instruction set's kernels. Each fills the pairs (i, l), l < i < rows:
// Bray-Curtis stores sum / (t(i) + t(l)); Canberra adds the mean term to what d holds.
struct PairKernels {
    const char* name;
    void (*bray_curtis)(const PackedPanel& panel, const double* totals, double* d, int rows);
    void (*canberra)(const PackedPanel& panel, const PositiveSets& positive, double* d, int rows);
};

// One set's kernels; null where this build has none.
const PairKernels* pair_kernels_for(cpu::KernelSet set);
// Every set that this build holds and this machine runs, the plain one first.
std::span<const PairKernels* const> available_pair_kernels();
// The widest of them no wider than set (tests name each set to hold it to the plain loop).
const PairKernels& pair_kernels(cpu::KernelSet set);
// The fastest of them, for the widest set that runs here.
const PairKernels& best_pair_kernels();

}  // namespace vlx::distance
