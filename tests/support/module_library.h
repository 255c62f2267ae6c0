#pragma once
// The module's shared library as a host sees it: loaded by file name from the build tree, with
// its three exports resolved. Any member is null when loading or resolving failed (dlerror()).
#include "module/exports.h"

#include <QByteArray>
#include <dlfcn.h>

namespace kvtest {

struct ModuleLibrary {
    void* lib = nullptr;
    DBSync_fn dbSync = nullptr;
    Ex_F_RMapeamentoExpedicaoSaida_fn open = nullptr;
    LibExit_fn libExit = nullptr;

    bool complete() const { return lib && dbSync && open && libExit; }
};

inline ModuleLibrary loadModuleLibrary()
{
    ModuleLibrary m;
    const QByteArray path = qgetenv("KV_BINARY_DIR") + "/lib/libmapeamento.so";
    m.lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m.lib)
        return m;
    m.dbSync = reinterpret_cast<DBSync_fn>(dlsym(m.lib, "DBSync"));
    m.open = reinterpret_cast<Ex_F_RMapeamentoExpedicaoSaida_fn>(dlsym(m.lib, "Ex_F_RMapeamentoExpedicaoSaida"));
    m.libExit = reinterpret_cast<LibExit_fn>(dlsym(m.lib, "LibExit"));
    return m;
}

} // namespace kvtest
