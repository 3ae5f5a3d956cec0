/*
 * Loads libpq.so.5 with dlopen the first time any PQ function is needed, and defines each PQ
 * function the program uses with libpq-fe.h's own signature and C linkage, so the program's calls
 * bind here instead of to a linked libpq. Loaded() tries the load once and keeps the outcome,
 * whether a handle or the loader's error text. Each wrapper looks up the function of the same name
 * in the loaded library on its first call and keeps that pointer, so later calls go straight
 * through. LibpqLoadProblem reports a failed load so that connecting can stop before any wrapper
 * aborts.
 */
#include "store/libpq_on_demand.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace {
// handle is null exactly when dlopen failed, and then problem holds dlerror's text; after a
// successful load problem stays empty.
struct Libpq {
    void* handle = nullptr;
    QString problem;
};

const Libpq& Loaded()
{
    // A function-local static is initialised once, even with several threads, so a failed load is
    // remembered and not retried on later calls.
    static const Libpq libpq = [] {
        Libpq l;
        // RTLD_NOW binds all of libpq's own symbols at load time, so an incomplete library fails
        // here with a message instead of at some later call.
        l.handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!l.handle)
            l.problem = QString::fromLocal8Bit(dlerror());
        return l;
    }();
    return libpq;
}

// A function of the loaded library. Only a connection reaches the others, and connecting asks
// LibpqLoadProblem first, so a missing library or function here is a broken installation.
template <typename F>
F Real(const char* name)
{
    const Libpq& libpq = Loaded();
    // dlsym on the handle searches that library and its dependencies, not the program, so it finds
    // libpq's function rather than the wrapper of the same name defined below.
    void* f = libpq.handle ? dlsym(libpq.handle, name) : nullptr;
    if (!f) {
        std::fprintf(stderr, "keyvora: %s from libpq.so.5: %s\n", name,
                     libpq.handle ? "missing" : qPrintable(libpq.problem));
        std::abort();
    }
    return reinterpret_cast<F>(f);
}
}   // namespace

// Calling this attempts the load if nothing has yet, so an empty result means libpq is loaded now.
QString LibpqLoadProblem() { return Loaded().problem; }

// decltype(&name) takes the type from libpq-fe.h's declaration, so the pointer is cast to exactly
// the signature the wrapper forwards. The static means dlsym runs only on that wrapper's first
// call.
#define KEYVORA_REAL(name) static const auto real = Real<decltype(&name)>(#name)

extern "C" {
// The definitions below carry libpq-fe.h's declarations; the linker resolves the program's PQ
// calls to them, and each passes its arguments and result through unchanged.
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname)
{
    KEYVORA_REAL(PQconnectdbParams);
    return real(keywords, values, expand_dbname);
}
void PQfinish(PGconn* conn)
{
    KEYVORA_REAL(PQfinish);
    real(conn);
}
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg)
{
    KEYVORA_REAL(PQconninfoParse);
    return real(conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption* connOptions)
{
    KEYVORA_REAL(PQconninfoFree);
    real(connOptions);
}
void PQreset(PGconn* conn)
{
    KEYVORA_REAL(PQreset);
    real(conn);
}
ConnStatusType PQstatus(const PGconn* conn)
{
    KEYVORA_REAL(PQstatus);
    return real(conn);
}
PGTransactionStatusType PQtransactionStatus(const PGconn* conn)
{
    KEYVORA_REAL(PQtransactionStatus);
    return real(conn);
}
char* PQerrorMessage(const PGconn* conn)
{
    KEYVORA_REAL(PQerrorMessage);
    return real(conn);
}
int PQsocket(const PGconn* conn)
{
    KEYVORA_REAL(PQsocket);
    return real(conn);
}
PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat)
{
    KEYVORA_REAL(PQexecParams);
    return real(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}
int PQconsumeInput(PGconn* conn)
{
    KEYVORA_REAL(PQconsumeInput);
    return real(conn);
}
PGnotify* PQnotifies(PGconn* conn)
{
    KEYVORA_REAL(PQnotifies);
    return real(conn);
}
ExecStatusType PQresultStatus(const PGresult* res)
{
    KEYVORA_REAL(PQresultStatus);
    return real(res);
}
char* PQresultErrorMessage(const PGresult* res)
{
    KEYVORA_REAL(PQresultErrorMessage);
    return real(res);
}
char* PQresultErrorField(const PGresult* res, int fieldcode)
{
    KEYVORA_REAL(PQresultErrorField);
    return real(res, fieldcode);
}
int PQntuples(const PGresult* res)
{
    KEYVORA_REAL(PQntuples);
    return real(res);
}
int PQnfields(const PGresult* res)
{
    KEYVORA_REAL(PQnfields);
    return real(res);
}
char* PQfname(const PGresult* res, int field_num)
{
    KEYVORA_REAL(PQfname);
    return real(res, field_num);
}
Oid PQftype(const PGresult* res, int field_num)
{
    KEYVORA_REAL(PQftype);
    return real(res, field_num);
}
char* PQcmdTuples(PGresult* res)
{
    KEYVORA_REAL(PQcmdTuples);
    return real(res);
}
char* PQgetvalue(const PGresult* res, int tup_num, int field_num)
{
    KEYVORA_REAL(PQgetvalue);
    return real(res, tup_num, field_num);
}
int PQgetlength(const PGresult* res, int tup_num, int field_num)
{
    KEYVORA_REAL(PQgetlength);
    return real(res, tup_num, field_num);
}
int PQgetisnull(const PGresult* res, int tup_num, int field_num)
{
    KEYVORA_REAL(PQgetisnull);
    return real(res, tup_num, field_num);
}
void PQclear(PGresult* res)
{
    KEYVORA_REAL(PQclear);
    real(res);
}
void PQfreemem(void* ptr)
{
    KEYVORA_REAL(PQfreemem);
    real(ptr);
}
char* PQencryptPasswordConn(PGconn* conn, const char* passwd, const char* user, const char* algorithm)
{
    KEYVORA_REAL(PQencryptPasswordConn);
    return real(conn, passwd, user, algorithm);
}
PGresult* PQexec(PGconn* conn, const char* query)
{
    KEYVORA_REAL(PQexec);
    return real(conn, query);
}
int PQsslInUse(PGconn* conn)
{
    KEYVORA_REAL(PQsslInUse);
    return real(conn);
}
}
