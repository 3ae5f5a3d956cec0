#pragma once
// libpq is opened on the first call into it, not when the program starts: with it come two
// dozen libraries (Kerberos, LDAP, GnuTLS, ...) that a trainer without a class server never
// uses. The program calls the PQ functions as usual; libpq_on_demand.cpp forwards them.
#include <QString>

// Empty once libpq is loaded (or loads now), otherwise why it cannot be.
QString LibpqLoadProblem();
