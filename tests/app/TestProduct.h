#pragma once

#include "TRApplication.h"

namespace apptest {

// Selects the test edition of the Pellam brand (its title holds "%2" and markup) for the
// life of the object, then the built-in edition again.
class ScopedTestProduct
{
public:
    ScopedTestProduct() { TRApplication::InitProduct(QStringLiteral("pl"), QStringLiteral("test")); }
    ~ScopedTestProduct() { TRApplication::InitProduct(QStringLiteral("kl"), QStringLiteral("overseas")); }
    ScopedTestProduct(const ScopedTestProduct &) = delete;
    ScopedTestProduct &operator=(const ScopedTestProduct &) = delete;

    static QString Title() { return QStringLiteral("Pel%2lam <Q&A>"); }
};

} // namespace apptest
