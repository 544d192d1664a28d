// What single arm64 instructions cost where this program runs: under qemu
// these differ from hardware by orders of magnitude, and they decide the
// fast path's ratio to the oracle there. Each case runs eight of one
// instruction a loop pass, either each on the result of the one before (a
// chain, as a march step's values are) or each on the same inputs; the
// counter per_op is the time of one, the loop's and the inputs' share included. Built
// for arm64 only.
#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

int32_t table[64];
// The cases' inputs, loaded each pass: the emulator folds operations on
// values it has seen set, and takes a slower way for NaN and denormal
// floats.
struct inputs {
    float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float halves[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    int64_t three = 3;
} given;

#define EIGHT(x) x "\n" x "\n" x "\n" x "\n" x "\n" x "\n" x "\n" x "\n"
#define INPUTS "ldr q0, [%1]\nldr q16, [%1]\nldr q17, [%1, #16]\nldr x10, [%1, #32]\n"
#define CLOBBERS "v0", "v1", "v16", "v17", "x9", "x10", "memory"

template <class BODY>
void run_eight(benchmark::State &state, BODY body)
{
    for (auto _ : state)
        body();
    state.counters["per_op"] =
        benchmark::Counter(8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// clang-format off
#define COST(name, text)                                                                       \
    void name(benchmark::State &state)                                                         \
    {                                                                                          \
        run_eight(state, [] { asm volatile(INPUTS text : : "r"(table), "r"(&given) : CLOBBERS); }); \
    }                                                                                          \
    BENCHMARK(name)
// clang-format on

// %0 is the table's address, %1 the inputs'.
COST(chain_scalar_add, EIGHT("add x9, x9, x10"));
COST(chain_scalar_fadd, EIGHT("fadd s0, s0, s16"));
COST(chain_scalar_fmul, EIGHT("fmul s0, s0, s16"));
COST(chain_vector_add, EIGHT("add v0.4s, v0.4s, v16.4s"));
COST(chain_vector_and, EIGHT("and v0.16b, v0.16b, v16.16b"));
COST(chain_vector_shift, EIGHT("ushr v0.4s, v0.4s, #1"));
COST(chain_vector_compare, EIGHT("cmgt v0.4s, v0.4s, v16.4s"));
COST(chain_vector_fadd, EIGHT("fadd v0.4s, v0.4s, v16.4s"));
COST(chain_vector_fmul, EIGHT("fmul v0.4s, v0.4s, v16.4s"));
COST(vector_add, EIGHT("add v1.4s, v16.4s, v17.4s"));
COST(vector_fcvtzs, EIGHT("fcvtzs v1.4s, v16.4s"));
COST(vector_scvtf, EIGHT("scvtf v1.4s, v16.4s"));
COST(vector_tbl, EIGHT("tbl v1.16b, {v16.16b}, v17.16b"));
COST(vector_zip, EIGHT("zip1 v1.4s, v16.4s, v17.4s"));
COST(vector_addv, EIGHT("addv s1, v16.4s"));
COST(lane_load, EIGHT("ld1 {v1.s}[1], [%0]"));
COST(scalar_load, EIGHT("ldr w9, [%0]"));
COST(vector_load, EIGHT("ldr q1, [%0]"));

}  // namespace
