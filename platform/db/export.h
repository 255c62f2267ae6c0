#pragma once
// The engine is one shared library that the host and the module both load, so that both see
// the same handle table. Everything public in it is exported explicitly.
#if defined(_WIN32)
#  if defined(KVDB_BUILDING)
#    define KVDB_EXPORT __declspec(dllexport)
#  else
#    define KVDB_EXPORT __declspec(dllimport)
#  endif
#else
#  define KVDB_EXPORT __attribute__((visibility("default")))
#endif
