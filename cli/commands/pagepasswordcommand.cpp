// initdat page password: set, enable or disable a data page's password.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/platform/cliio.h"
#include "cli/platform/passwordinput.h"
#include "workflows/exchange/exportedproject.h"
#include "workflows/project/projectedit.h"
#include "workflows/project/storereason.h"

using namespace initdat;

using namespace cli;

namespace {

// A compiled block keeps exactly 4 password bytes, upper-cased and padded
// with blanks, so only such a password comes back from a decompile as it was
// given (apart from its case).
constexpr int maxPasswordLength = 4;

bool checkPassword(const QString &password)
{
    if (password.size() <= maxPasswordLength && isPagePasswordText(password))
        return true;
    fail(QStringLiteral("a page password has at most %1 characters, each a printable ASCII "
                        "character (letters, digits, punctuation or blank)")
             .arg(maxPasswordLength));
    return false;
}

bool readNewPassword(const QString &pageName, QString *password)
{
    QString error;
    if (!readSecretLine(QStringLiteral("Password for page %1: ").arg(pageName), password, &error)) {
        fail(error);
        return false;
    }
    if (password->isEmpty()) {
        fail(QStringLiteral("an empty password is refused (use --off to disable the password)"));
        return false;
    }
    if (!checkPassword(*password))
        return false;
    if (!stdinIsTerminal())
        return true;
    // Typed blind, so it is typed twice.
    QString again;
    if (!readSecretLine(QStringLiteral("Retype the password: "), &again, &error)) {
        fail(error);
        return false;
    }
    if (again != *password) {
        fail(QStringLiteral("the passwords do not match"));
        return false;
    }
    return true;
}

} // namespace

void definePagePassword(CommandLine &line)
{
    line.setDescription(
        QStringLiteral("Set and enable the password of a data page, reading it as "
                       "one line from standard input (not echoed on a terminal), or "
                       "disable the password with --off. A password has up to 4 "
                       "printable ASCII characters and is not case-sensitive (a "
                       "compiled block keeps it upper-cased); it protects a page "
                       "against casual edits and is no secret."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
    const QCommandLineOption offOption(QStringLiteral("off"),
                                       QStringLiteral("Disable the page's password."));
    line.addOption(offOption);
}

// The project and the page are checked (NeedsProject, NeedsPage) before the
// password is asked for.
int runPagePassword(const CommandLine &line)
{
    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);

    // A null password turns the page's password off.
    QString password;
    if (!line.isSet(QStringLiteral("off")) && !readNewPassword(pageName, &password))
        return ExitFailed;
    QString reason;
    if (!setPagePassword(projectPath, pageName, password, &reason))
        return fail(reason);
    return ExitOk;
}
