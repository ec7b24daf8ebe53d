// A second, raw SQLite connection to a project file, reached through the
// SQLite library that the project services already loaded. Tests use it to
// build foreign and damaged files and to hold a project's write lock.
#pragma once

#include <QFile>
#include <QString>

#include <dlfcn.h>

class RawSqlite
{
public:
    RawSqlite()
    {
        m_lib = dlopen("libsqlite3.so.0", RTLD_NOW);
        if (!m_lib)
            return;
        m_open = reinterpret_cast<OpenFn>(dlsym(m_lib, "sqlite3_open"));
        m_exec = reinterpret_cast<ExecFn>(dlsym(m_lib, "sqlite3_exec"));
        m_close = reinterpret_cast<CloseFn>(dlsym(m_lib, "sqlite3_close"));
    }
    ~RawSqlite()
    {
        close();
        if (m_lib)
            dlclose(m_lib);
    }
    bool isValid() const { return m_open && m_exec && m_close; }
    bool open(const QString &path)
    {
        return m_open(QFile::encodeName(path).constData(), &m_db) == 0;
    }
    bool exec(const char *sql) { return m_exec(m_db, sql, nullptr, nullptr, nullptr) == 0; }
    void close()
    {
        if (m_db)
            m_close(m_db);
        m_db = nullptr;
    }

private:
    using OpenFn = int (*)(const char *, void **);
    using ExecFn = int (*)(void *, const char *, void *, void *, char **);
    using CloseFn = int (*)(void *);
    void *m_lib = nullptr;
    void *m_db = nullptr;
    OpenFn m_open = nullptr;
    ExecFn m_exec = nullptr;
    CloseFn m_close = nullptr;
};
