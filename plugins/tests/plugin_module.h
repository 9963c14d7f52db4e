// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A plugin module loaded as a host loads it: dlopen on Linux, LoadLibrary
// on Windows.
#pragma once

#include <memory>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace quenzel::test {

class PluginModule {
public:
    static std::unique_ptr<PluginModule> Open(const char* path) {
#ifdef _WIN32
        HMODULE h = LoadLibraryA(path);
#else
        void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
        if (h == nullptr) return nullptr;
        return std::unique_ptr<PluginModule>(new PluginModule(h));
    }
    ~PluginModule() {
#ifdef _WIN32
        FreeLibrary(handle_);
#else
        dlclose(handle_);
#endif
    }
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    void* Symbol(const char* name) const {
#ifdef _WIN32
        return reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
        return dlsym(handle_, name);
#endif
    }

private:
#ifdef _WIN32
    using Handle = HMODULE;
#else
    using Handle = void*;
#endif
    explicit PluginModule(Handle h) : handle_(h) {}
    Handle handle_;
};

}  // namespace quenzel::test
