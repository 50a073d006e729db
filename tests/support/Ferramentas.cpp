/*
 * Turns a missing external program into a test failure that says what to install: TemFerramenta
 * searches the PATH and, if nothing is found, asks PacoteDe for the Debian package.
 */
#include "tests/support/Ferramentas.h"

#include <QHash>
#include <QStandardPaths>

namespace {

// O pacote do Debian que traz cada programa (o mesmo nome em install-deps.sh).
QString PacoteDe(const QString& programa)
{
    static const QHash<QString, QString> pacotes = {
        {QStringLiteral("gbak"), QStringLiteral("firebird3.0-utils")},
        {QStringLiteral("gfix"), QStringLiteral("firebird3.0-utils")},
        {QStringLiteral("isql-fb"), QStringLiteral("firebird3.0-utils")},
        {QStringLiteral("xmllint"), QStringLiteral("libxml2-utils")},
        {QStringLiteral("xmlsec1"), QStringLiteral("xmlsec1")},
        {QStringLiteral("pdftotext"), QStringLiteral("poppler-utils")},
        {QStringLiteral("pdftoppm"), QStringLiteral("poppler-utils")},
        {QStringLiteral("python3"), QStringLiteral("python3")},
        {QStringLiteral("softhsm2-util"), QStringLiteral("softhsm2")},
    };
    // A program not in the table gives an empty string, and the message then leaves out the
    // package part.
    return pacotes.value(programa);
}

} // namespace

::testing::AssertionResult TemFerramenta(const QString& programa)
{
    // The PATH is read at each call, so scripts placed there by TFerramentasFalsas are found too.
    // If gbak is missing, the message names firebird3.0-utils.
    if (!QStandardPaths::findExecutable(programa).isEmpty()) return ::testing::AssertionSuccess();
    const QString pacote = PacoteDe(programa);
    return ::testing::AssertionFailure() << "o programa " << programa.toStdString() << " não foi encontrado no PATH"
                                         << (pacote.isEmpty() ? std::string()
                                                              : " (pacote " + pacote.toStdString() + ")")
                                         << ": rode scripts/install-deps.sh";
}
