#include "cli/commands/commandline.h"

#include "cli/platform/cliio.h"

#include <QCoreApplication>

namespace cli {
namespace {

// Values such as -5 or -1.5E3 are symbol texts and literals, not options. The
// parser would take them for unknown short options, so they are hidden behind
// a private-use character while parsing and restored afterwards.
const QChar negativeMark(0xE000);

bool looksNegativeNumber(const QString &argument)
{
    return argument.size() >= 2 && argument.at(0) == QLatin1Char('-') &&
           (argument.at(1).isDigit() || argument.at(1) == QLatin1Char('.'));
}

QStringList hideNegativeNumbers(const QStringList &arguments)
{
    QStringList hidden;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            optionsEnded = true;
        if (!optionsEnded && looksNegativeNumber(argument))
            hidden.append(negativeMark + argument.mid(1));
        else
            hidden.append(argument);
    }
    return hidden;
}

QString restoreNegativeNumber(const QString &argument)
{
    if (argument.startsWith(negativeMark))
        return QLatin1Char('-') + argument.mid(1);
    return argument;
}

// Help lines are wrapped to fit a terminal of 80 columns; line breaks in the
// text are kept.
QString wrapText(const QString &text, int width = 79)
{
    QStringList out;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString current;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!current.isEmpty() && current.size() + 1 + word.size() > width) {
                out.append(current);
                current.clear();
            }
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        out.append(current);
    }
    return out.join(QLatin1Char('\n'));
}

// The parser's help asks the application object for the program's path.
// The host runs without one (see main.cpp), so the help, and only the help,
// makes it; it lives until the process ends.
void ensureApplicationObject()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "initdat";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

} // namespace

CommandLine::CommandLine(const QString &command, const QString &description)
    : m_command(command), m_helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                       QStringLiteral("Show this help and exit."))
{
    setDescription(description);
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(m_helpOption);
}

void CommandLine::addArgument(const QString &name, const QString &description, bool optional)
{
    m_arguments.append({name, optional});
    m_parser.addPositionalArgument(name, description,
                                   optional ? QLatin1Char('[') + name + QLatin1Char(']') : name);
}

void CommandLine::addRepeatedArgument(const QString &name, const QString &description)
{
    m_arguments.append({name, false, true});
    m_parser.addPositionalArgument(name, description, name + QLatin1String("..."));
}

void CommandLine::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
}

void CommandLine::setDescription(const QString &description)
{
    m_parser.setApplicationDescription(wrapText(description));
}

bool CommandLine::parse(const QStringList &arguments, int *exitCode)
{
    // The parser skips the first entry as the program name.
    QStringList all = hideNegativeNumbers(arguments);
    all.prepend(QStringLiteral("initdat"));
    if (!m_parser.parse(all)) {
        QString error = m_parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        *exitCode = usageError(m_command, error);
        return false;
    }
    if (m_parser.isSet(m_helpOption)) {
        writeOut(helpText().toUtf8());
        *exitCode = ExitOk;
        return false;
    }

    m_positional.clear();
    for (const QString &argument : m_parser.positionalArguments())
        m_positional.append(restoreNegativeNumber(argument));

    int required = 0;
    for (const Argument &argument : m_arguments) {
        if (!argument.optional)
            ++required;
    }
    if (m_positional.size() < required) {
        *exitCode = usageError(
            m_command,
            QStringLiteral("missing argument %1").arg(m_arguments.at(m_positional.size()).name));
        return false;
    }
    const bool lastRepeats = !m_arguments.isEmpty() && m_arguments.last().repeats;
    if (m_positional.size() > m_arguments.size() && !lastRepeats) {
        *exitCode = usageError(
            m_command,
            QStringLiteral("unexpected argument '%1'").arg(m_positional.at(m_arguments.size())));
        return false;
    }
    return true;
}

QString CommandLine::argument(int i) const
{
    return m_positional.value(i);
}

QStringList CommandLine::arguments(int from) const
{
    return m_positional.mid(from);
}

bool CommandLine::isSet(const QCommandLineOption &option) const
{
    return m_parser.isSet(option);
}

bool CommandLine::isSet(const QString &name) const
{
    return m_parser.isSet(name);
}

QString CommandLine::value(const QCommandLineOption &option) const
{
    return restoreNegativeNumber(m_parser.value(option));
}

QString CommandLine::helpText() const
{
    // The parser's usage line names the program by its path; the host's help
    // names the command instead.
    ensureApplicationObject();
    QString text = m_parser.helpText();
    const int firstLineEnd = text.indexOf(QLatin1Char('\n'));
    QString usage = QStringLiteral("Usage: initdat %1 [options]").arg(m_command);
    for (const Argument &argument : m_arguments)
        usage += QLatin1Char(' ') +
                 (argument.optional ? QLatin1Char('[') + argument.name + QLatin1Char(']')
                                    : argument.name) +
                 (argument.repeats ? QLatin1String("...") : QLatin1String(""));
    return usage + text.mid(firstLineEnd);
}

} // namespace cli
