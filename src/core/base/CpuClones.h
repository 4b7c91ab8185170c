#pragma once
// Hot row routines are built once per instruction set listed, with the
// compiler's function multiversioning, and the loader picks the best one the
// machine runs. x86-64 only; elsewhere the routine is built once.
//   ORTLAN_CPU_CLONES("avx2", "default") void row(...) { ... }

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define ORTLAN_CPU_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#endif
#endif
#ifndef ORTLAN_CPU_CLONES
#define ORTLAN_CPU_CLONES(...)
#endif
