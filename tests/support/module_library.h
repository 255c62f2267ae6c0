#pragma once
// The module's shared library as a host sees it: loaded by file name from the build tree, with
// its three exports resolved. Any member is null when loading or resolving failed (dlerror()).
#include "module/exports.h"

#include "ui/scripted_dialogs.h"

#include <QByteArray>
#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>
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

// Every text the error window showed, in order, from the scripted service's modal runs (each
// accepted, as a person pressing OK).
inline void collectErrorWindowTexts(kv::ui::ScriptedDialogs& script, QStringList& shown)
{
    script.onExec = [&shown](QDialog& d) {
        if (auto* memo = d.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
            shown << memo->toPlainText();
        return int(QDialog::Accepted);
    };
}

} // namespace kvtest
