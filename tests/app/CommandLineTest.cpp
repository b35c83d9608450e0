// The program's options, parsed and as the installed binary answers them.
#include "app/CommandLine.h"
#include "app/TarvoApplication.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

using Action = CommandLineOptions::Action;

// Each row pairs an argument list with the action the parser must choose and whether it saw a
// display option. A row expecting UsageError must also carry error text, and every other row must
// carry none.
TEST(CommandLine, OptionsAndTheirActions) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        bool displayOption;
    };
    const Case cases[] = {
        {{}, Action::RunApplication, false},
        {{"--help"}, Action::ShowHelp, false},
        {{"-h"}, Action::ShowHelp, false},
        {{"--version"}, Action::ShowVersion, false},
        {{"--reminders"}, Action::RunReminders, false},
        {{"--version", "--bogus"}, Action::ShowVersion, false}, // answered before the rest is read
        {{"-platform", "offscreen"}, Action::RunApplication, true},
        {{"--platform=xcb"}, Action::RunApplication, true},
        {{"-style", "fusion", "-reverse"}, Action::RunApplication, false},
        {{"--bogus"}, Action::UsageError, false},
        {{"-x"}, Action::UsageError, false},
        {{"-"}, Action::UsageError, false},
        {{"somefile"}, Action::UsageError, false},
        {{"-platform"}, Action::UsageError, false}, // value missing
        {{"-reverse=1"}, Action::UsageError, false},
    };
    for (const Case& c : cases) {
        // The argument list is printed with any failed expectation, so the failing row can be told
        // apart from the others.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLineOptions options = parseCommandLine(c.arguments);
        EXPECT_EQ(options.action, c.action);
        EXPECT_EQ(options.displayOptionGiven, c.displayOption);
        EXPECT_EQ(options.error.empty(), c.action != Action::UsageError);
    }
    // The exact wording is checked once, for an unknown long option: it names the option as given
    // and points to --help.
    const CommandLineOptions bad = parseCommandLine(std::vector<std::string>{"--bogus"});
    EXPECT_EQ(bad.error, "tarvo: unknown option '--bogus' (try 'tarvo --help')");
}

struct ProgramRun {
    int exitCode = -1;
    // Both hold the child's standard output and standard error, decoded as UTF-8.
    QString out, err;
};

// Unset names are removed before set names are inserted, so a name in both lists ends up set. The
// built binary then gets up to 20 seconds to finish.
ProgramRun runBinary(const QStringList& arguments, const QStringList& unsetVariables = {},
                     const QList<std::pair<QString, QString>>& setVariables = {}) {
    QProcess process;
    // Starting from the system environment keeps everything else the test runs with, so only the
    // named variables differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : unsetVariables)
        env.remove(name);
    for (const auto& [name, value] : setVariables)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARVO_BINARY), arguments);
    process.waitForFinished(20000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(CommandLine, TheProgramAnswersHelpVersionAndUnknownOptions) {
    const ProgramRun help = runBinary({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, kExitSuccess);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: tarvo [OPTION]...")));
    EXPECT_TRUE(help.err.isEmpty());
    // Every variable that moves a folder the program writes to is named, so following the help
    // alone keeps a trial run out of the real home.
    for (const char* variable : {"TARVO_CONFIG_HOME", "TARVO_DATA_HOME", "TARVO_STATE_HOME", "TARVO_CACHE_HOME",
                                 "TARVO_PICTURES_DIR", "TARVO_VIDEOS_DIR", "TARVO_RECORDINGS_DIR"})
        EXPECT_TRUE(help.out.contains(QLatin1String(variable))) << variable;

    // The version answer is a single line that begins with the program's name.
    const ProgramRun version = runBinary({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, kExitSuccess);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("tarvo ")));
    EXPECT_EQ(version.out.count(QLatin1Char('\n')), 1);

    // An unknown option writes nothing to standard output. It exits with the usage code rather
    // than the general failure code, and prints the parser's message followed by one newline.
    const ProgramRun unknown = runBinary({QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.exitCode, kExitUsage);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.err, QStringLiteral("tarvo: unknown option '--frobnicate' (try 'tarvo --help')\n"));
}

TEST(CommandLine, WithoutADisplayTheProgramSaysSoInOneLine) {
    // QT_QPA_PLATFORM is removed with the display variables, so a platform chosen in the test's
    // own environment cannot stand in for a display.
    const ProgramRun run = runBinary(
        {}, {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(run.err, QString::fromUtf8(kNoDisplayMessage) + QLatin1Char('\n'));
    EXPECT_TRUE(run.out.isEmpty());
}

TEST(CommandLine, ASimulatedPositionThatNamesNoPlaceStopsTheProgram) {
    // Refused before any window or folder is touched, so no display is needed.
    for (const char* value : {"a,0", "95,0", "51.5", "51.5,-0.1,x", "51.5;0", "12,3,4,5", "nan,0"}) {
        // Here QT_QPA_PLATFORM stays, because the bad value must be refused whatever platform is
        // set.
        const ProgramRun run = runBinary({}, {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")},
                                         {{QStringLiteral("TARVO_SIMULATED_LOCATION"), QString::fromLatin1(value)}});
        EXPECT_EQ(run.exitCode, kExitUsage) << value;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("tarvo: TARVO_SIMULATED_LOCATION=\"") + QLatin1String(value)))
            << run.err.toStdString();
        // A single newline means the refusal is exactly one line: the variable, then the quoted
        // value as it was given.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << value;
    }
    // A good value goes on to the display check.
    const ProgramRun good =
        runBinary({}, {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")},
                  {{QStringLiteral("TARVO_SIMULATED_LOCATION"), QStringLiteral(" -33.86 , 151.2 ,20")}});
    // Spaces around the numbers and a third field are accepted. This run ends with the same
    // no-display message as a run with no simulated location.
    EXPECT_EQ(good.err, QString::fromUtf8(kNoDisplayMessage) + QLatin1Char('\n'));
}

// Nothing that could give a display is left in the environment. TARVO_DATA_HOME points at a fresh
// temporary folder, so the database check sees only what this run writes.
TEST(CommandLine, TheRemindersRunWithoutAWindowUntilEnded) {
    QTemporaryDir data;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("TARVO_DATA_HOME"), data.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARVO_BINARY), {QStringLiteral("--reminders")});
    ASSERT_TRUE(process.waitForStarted(10000));
    // It stays, delivering; with no reminder ever set it makes no database.
    EXPECT_FALSE(process.waitForFinished(3000));
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_FALSE(QDir(data.path()).exists(QStringLiteral("notifications.sqlite")));
    // Ending the child and waiting for it keeps it from outliving the test and its temporary
    // folder.
    process.terminate();
    process.waitForFinished(10000);
}

} // namespace
} // namespace tarvo
