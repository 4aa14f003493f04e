#include "app/Program.h"
#include "core/ToolEnvironment.h"
#include "ctl/Ctl.h"
#include "gateway/NetworkHelpers.h"
#include "gateway/StandInGateway.h"
#include "support/Processes.h"
#include "support/SimulatedGateway.h"

#include <QLocalSocket>
#include <QRegularExpression>
#include <QTest>

#include <array>
#include <optional>

using namespace ostrelle;
using namespace Qt::StringLiterals;

namespace
{

// A gateway, a voice agent that says this of itself, and the program without a display.
class Desk
{
public:
    explicit Desk(const QByteArray &voice = R"({"state":"listening"})")
        : gateway(home)
    {
        agent.answer("/status", StandInGateway::response(200, voice));
        agent.answer("/mute", StandInGateway::response(200));
        agent.answer("/unmute", StandInGateway::response(200));
        // Whose time stands still, so that none of its jobs writes documents.
        playSimulator(home, {{u"now"_s, QDateTime::currentMSecsSinceEpoch()}});
        home.configure(gateway.url(), agent.serverPort());
        program.emplace();
        program->waitForPort();
    }

    const CtlHome home;
    const SimulatedGateway gateway;
    StandInGateway agent;
    std::optional<Program> program;
};

struct Step {
    QString line;
    int status;
    QString told; // a pattern
    QByteArray input = {};
};

// What the program answers to a line.
QByteArray say(const QString &socket, const QByteArray &line)
{
    QLocalSocket client;
    client.connectToServer(socket);
    client.write(line + '\n');
    while (!client.canReadLine() && client.waitForReadyRead(patienceMilliseconds)) {
    }
    return client.readLine().trimmed();
}

// What Tailscale tells of a tailnet with another machine.
const QByteArray oneDevice =
    R"([ "$1" = status ] && echo '{"Peer":{"k":{"Online":true,"DNSName":"127.0.0.9.",
    "TailscaleIPs":["127.0.0.9"]}}}')";

void take(const Step &step)
{
    Run last{.status = 0};
    QString text;
    for (const QString &command : step.line.split(u"; "_s)) {
        QCOMPARE(last.status, 0);
        last = ctl(command.split(u' '), step.input);
        text += QString::fromUtf8(last.out + last.err);
    }
    const QRegularExpression expected(step.told, QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(step.line + u": "_s + text));
    QCOMPARE(last.status, step.status);
}

// What the gateway's tool does fails the first time.
QList<Step> whatThereIsToDo(const QString &gateway)
{
    return {
        {u"gateways add box --name Attic; gateways use attic; gateways --names"_s, 0,
         u"^Saved: http://box:18789\nIn use: http://box:18789\nHome\nAttic\n$"_s},
        {u"gateways add ftp://box"_s, 1, u"Not added: "_s},
        {u"gateways add crate --name ATTIC; gateways use attic"_s, 1, u"more than one"_s},
        {u"gateways remove http://crate:18789; gateways use crate"_s, 1, u"no gateway with"_s},
        {u"token reset"_s, 1, u"not this machine's"_s},
        {u"gateways use "_s + gateway + u"; token set attic; gateways"_s, 0,
         u"^In use: http:.*  Attic +http://box:18789 +stored\n$"_s, "t\n"},
        {u"token set; pair"_s, 1, u"too long for a code"_s, QByteArray(3000, 'x')},
        {u"token remove ATTIC; gateways"_s, 0, u"^ .* none\n$"_s},
        {u"token remove "_s, 1, u"no gateway is named"_s},
        {u"gateways remove attic; gateways --names; gateways remove "_s, 1,
         u"^Removed: http://box:18789\nHome\n[^\n]*no gateway is named"_s},
        {u"gateways add "_s + gateway + u" --name Other"_s, 1, u"saved already"_s},
        {u"gateways add 128 --device"_s, 1, u"no device of that name"_s},
        {u"gateways find; gateways add 127 --device; gateways find"_s, 1,
         u"^DEVICE +URL +IP +GATEWAY\n127 +https://127.0.0.9 +127.0.0.9 +none\n"
         "Saved: https://127.0.0.9\nDEVICE [^\n]+\nTailscale [^\n]+\n$"_s},
        {u"gateways add 127 --device"_s, 1, u"^ostrellectl: "_s},
        {u"gateways encrypt"_s, 1, u"Failed to set gateway.bind"_s},
        {u"gateways encrypt"_s, 0, u"^$"_s},
        {u"token reset"_s, 1, u"makes no new token"_s},
        {u"token reset; pair --text"_s, 0, u"^ostrelle:.*&token=new\n$"_s},
        {u"agents set SCOUT --name Jo; agents set jo --emoji 🦊; agents set jo --name Vix; agents"_s,
         0, u"^Shown.*\n🦊 Vix +busy"_s},
        {u"agents set vix"_s, 1, u"neither a name nor an emoji"_s},
        {u"agents reset vix; agents reset vix"_s, 1, u"^Shown as: Scout\n.*no agent"_s},
        {u"--version; projects sync"_s, 1, u"^ostrellectl 0.*the gateway's tool was not found"_s},
        {u"settings on voice-autostart"_s, 1, u"is switched off"_s},
        {u"settings; settings on flight-mode"_s, 1, u"autostart +off.*no setting of that name"_s},
        {u"settings off project-tracking"_s, 1, u"goes on tracking projects: its tool"_s},
        {u"settings on voice-agent; settings on voice-autostart; settings on launch-at-login; "
         "gemini-key set; settings"_s,
         0,
         u"login +on\nmagic-dns +on\nproject-tracking +off\nvoice-agent +on\n"
         "voice-autostart +on\ngemini-key +stored\n"_s,
         "key\n"},
        {u"settings off voice-agent; gemini-key remove; settings --json"_s, 0,
         u"Key\": false.*agent\",\n *\"on\": false.*autostart\",\n *\"on\": false"_s},
        {u"setup install"_s, 2, u"there is no password"_s, "\npw\n"},
        {u"setup install"_s, 1, u"^Installing.*Mac.\nmissing .*Agent configured\n"_s, "pw\n"},
        {u"setup progress --json"_s, 1, u"^{.*\"messages\":\\[\"Installing.*:false}\n$"_s},
        {u"setup voice"_s, 1, u"^Creating config…\n.*Setup complete!\nmissing "_s},
        {u"setup serve"_s, 1, u"^Configuring Tailscale.*\nTry manually.*active\n +here: ost"_s},
    };
}

// Each on what the one before has left.
void takeAll(const QList<Step> &steps)
{
    for (auto step = steps.begin(); step != steps.end() && !QTest::currentTestFailed(); ++step) {
        take(*step);
    }
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { skipWhereThereAre(gatewayToolPlaces() + TailscalePlaces().tools); }

    void tells()
    {
        const Desk desk;
        const QList<std::pair<QString, QString>> texts{
            {u"status"_s, u"^Gateway +online, Home, http:[^ ]+, token stored, not encrypted\n"
                          "Tailscale +Tailscale not running — remote access unavailable\n"
                          "Voice +switched off, Listening, local\nStatus server +running, port "
                          "\\d+\nAgents +[^,]+, \\d+ bytes, ~/.*\nSecrets +in "_s},
            {u"agents"_s, u"Scout +busy · 1 of 2 +m +r\u0301eads  \\[31m {6}the news\n"_s},
            {u"agents --json"_s, u"\"parent\": \"main\".*\"running\": true"_s},
            {u"projects"_s,
             u"Attic +green +40% +tidy\n  Boxes +red +7% +all\n  Shelf +red +10%\n"_s},
            {u"cron"_s, u"Nightly +DISABLED +every 1d +now +then\n"_s},
            {u"cron --json"_s, u"\"payload\": \"tidies\".*\"running\": true"_s},
            {u"gateways"_s, u"\\*  Home +http:.* +stored\n"_s},
        };
        for (const auto &[command, text] : texts) {
            const QRegularExpression expected(text, QRegularExpression::DotMatchesEverythingOption);
            Run told;
            const auto isTold = [&] {
                told = ctl(command.split(u' '));
                return expected.match(QString::fromUtf8(told.out)).hasMatch();
            };
            QVERIFY2(QTest::qWaitFor(isTold, patienceMilliseconds), told.out + told.err);
            QCOMPARE(told.status, 0);
        }
        take({u"setup"_s, 1, u", here.*missing  Agent configured\n           duskrell onboard"_s});
    }

    void chatsOnceTheTokenIsRight()
    {
        const Desk desk;
        QCOMPARE(ctl({u"token"_s, u"set"_s}, "a wrong one\n").status, 0);
        QTRY_COMPARE(ctl({u"health"_s}).out, "Gateway rejects the token\n");
        QCOMPARE(ctl({u"token"_s, u"set"_s}, desk.gateway.token() + '\n').status, 0);
        QTRY_COMPARE(ctl({u"health"_s}).out, "Gateway online, voice: Listening\n");
        QVERIFY(ctl({u"health"_s, u"--json"_s}).out.contains("\"well\":true"));
        take({u"chat what time is it"_s, 0, u"^..+\n$"_s});
        QCOMPARE(ctl({u"chat"_s, u"-"_s}, "what time\nis it\n").status, 0);
        playSimulator(desk.home, {{u"service"_s, u"error"_s}});
        take({u"chat what time is it"_s, 1, u"^ostrellectl: Gateway error\n$"_s});
        QCOMPARE(ctl({u"chat"_s, u"-"_s}, QByteArray(65'495, 'x')).err,
                 "ostrellectl: that is too long\n");
        QVERIFY(ctl({u"pair"_s, u"--text"_s}).out.contains("&token=" + desk.gateway.token()));
    }

    void does()
    {
        Desk desk;
        desk.home.writeScript(u".local/bin/tailscale"_s, oneDevice);
        // What it is to do fails the first time.
        desk.home.writeScript(u"bin/duskrell"_s,
                              "[ \"$2\" = get ] && echo new || ! mkdir ~/\"$2\" 2>&-");
        takeAll(whatThereIsToDo(desk.gateway.url()));
        desk.home.write(u".config/ai.duskrell.ostrelle.conf"_s, "no preferences\n");
        desk.home.write(u".ostrelle/ostrelle-project-tracker.json"_s, "no JSON\n");
        desk.home.write(u".ostrelle/config.json.unfinished/in/it"_s, {});
        desk.home.write(u".ostrelle/secrets.json.new/in/it"_s, {});
        takeAll({{u"gemini-key set"_s, 1, u"it holds until"_s, "key\n"},
                 {u"settings on launch-at-login; settings off magic-dns"_s, 1, u"it holds until"_s},
                 {u"agents set scout --name X"_s, 1, u"it holds until"_s},
                 {u"gateways add chest"_s, 1, u"config.json was not saved: "_s},
                 {u"token set"_s, 1, u"Token not saved: "_s, "t\n"},
                 {u"projects"_s, 1, u"\nTracker unreadable: [^\n]+\n$"_s}});
        desk.home.writeScript(u".local/bin/duskrell"_s,
                              R"(echo '{"jobs":[{"id":"p","name":"OSTRELLE Project Tracker"}]}')");
        QDir(desk.home.path(u".config/autostart"_s)).removeRecursively();
        take({u"projects sync; settings"_s, 0, u"^SETTING.*login +off\n"_s});
        desk.home.writeScript(u".local/bin/tailscale"_s, "exec sleep 60");
        std::array<QLocalSocket, 8> looking; // all that may at once
        for (QLocalSocket &client : looking) {
            client.connectToServer(desk.home.socket());
            client.write("{\"protocol\":1,\"command\":\"pair\"}\n");
            QVERIFY(client.waitForBytesWritten());
        }
        takeAll({{u"pair"_s, 1, u"the keyring does not answer"_s},
                 {u"projects sync"_s, 1, u"the gateway's tool does not answer"_s},
                 {u"settings"_s, 0, u"gemini-key +stored\n$"_s},
                 {u"gateways"_s, 0, u"Home +http:[^ ]+ +unknown\n"_s},
                 {u"status; quit"_s, 0, u"\nSecrets +not known where\n"_s}});
        QCOMPARE(desk.program->waitForEnd(), 0);
        QVERIFY(!desk.program->output().contains("pw"));
    }

    void mutesAndStarts()
    {
        Desk desk;
        QTRY_COMPARE(ctl({u"mute"_s}).status, 0); // once the agent has answered
        QTRY_COMPARE(desk.agent.requests("/mute").size(), 1);
        desk.agent.answer("/status",
                          StandInGateway::response(200, R"({"state":"listening","muted":true})"));
        QTRY_VERIFY(ctl({u"status"_s}).out.contains("Muted"));
        take({u"mute; mute; unmute"_s, 0, {}});
        desk.agent.answer("/status", StandInGateway::response(200, R"({"state":"listening"})"));
        QTRY_VERIFY(ctl({u"status"_s}).out.contains("Listening"));
        QCOMPARE(ctl({u"mute"_s, u"--toggle"_s}).status, 0);
        QTRY_COMPARE(desk.agent.requests("/mute").size(), 2);
        QCOMPARE(desk.agent.requests("/unmute").size(), 1);
        take({u"voice start; settings"_s, 0, u"^Voice: Listening\n.*voice-agent +on\n"_s});
        QCOMPARE(ctl({u"settings"_s, u"off"_s, u"voice-agent"_s}).status, 0);
        desk.agent.close();
        QTRY_COMPARE_WITH_TIMEOUT(ctl({u"mute"_s}).status, 1, patienceMilliseconds);
        QVERIFY(ctl({u"status"_s}).out.contains("switched off"));
        take({u"voice start"_s, 1, u"Voice script not found"_s});
        take({u"settings off voice-agent; voice restart"_s, 1, u"Voice script not found"_s});
        QVERIFY(!ctl({u"health"_s}).out.contains("Voice agent")); // it is not to start by itself
        take({u"settings on voice-autostart; health"_s, 1, u"Voice agent not running\n$"_s});
        QCOMPARE(ctl({u"voice"_s, u"stop"_s}).out, "Voice: Offline\n");
        QVERIFY(!ctl({u"health"_s}).out.contains("Voice agent"));
    }

    void followsAnInstallation()
    {
        const Desk desk;
        desk.home.write(u".ostrelle/data/models/kokoro-v1.0.onnx.incomplete"_s, {});
        desk.home.writeScript(u"bin/curl"_s, "while [ ! -e ~/go ]; do sleep 0.1; done");
        QProcess first;
        first.setChildProcessModifier([] { ::signal(SIGINT, SIG_IGN); }); // as in the background
        QByteArray shown;
        first.start(builtProgram(u"ostrellectl"_s), {u"setup"_s, u"voice"_s, u"--json"_s});
        constexpr int inTime = 25'000; // an answer without messages takes 30 s
        QTRY_VERIFY_WITH_TIMEOUT((shown += first.readAll()).contains("Downloading"), inTime);
        QVERIFY(ctl({u"setup"_s, u"serve"_s}).err.contains("something else is being set up"));
        // For longer than it takes until a client asks whether anybody is there.
        const Run other =
            run(u"timeout"_s, QStringList{u"-sINT"_s, u"5"_s, first.program()} + first.arguments());
        QCOMPARE(other.status, 124);
        QVERIFY2(other.out.contains("Creating config") && other.out.count('\n') == 1, other.out);
        QVERIFY2(other.err.contains("way already") && other.err.endsWith("again\n"), other.err);
        ::kill(static_cast<pid_t>(first.processId()), SIGINT);
        desk.home.write(u"go"_s, {});
        QTRY_VERIFY_WITH_TIMEOUT((shown += first.readAll()).contains("\"working\":false"), inTime);
    }

    // Both sides of each command, as the schema for other clients has them.
    void speaksAsDescribed()
    {
        Desk desk;
        desk.home.writeScript(u"bin/tailscale"_s,
                              "[ \"$1 $2\" = 'serve --bg' ] && exec sleep 60; exit 1");
        QTRY_VERIFY(ctl({u"status"_s}).out.contains("Listening"));
        // What is asked, and what its answer must have; a problem where it cannot be done here.
        const QByteArrayList questions =
            QByteArray(R"("hello" "data":{} "status" "documents":[{ "agents" "agents":[{ "projects"
                "projects":[{ "cron" "jobs":[{ "setup" "checks":[{ "setup-install","password":"\t"
                "problem":{ "setup-serve" "next":0 "setup-serve" "joined":true
                "setup-install","password":"pw" "problem":{ "setup-progress","from":0 "messages":[
                "settings" "settings":[{ "setting-on","name":"magic-dns"
                {"name":"magic-dns","on":true} "setting-off","name":"magic-dns"
                {"name":"magic-dns","on":false} "gemini-key-set","key":"k" "data":{}
                "gemini-key-remove" "data":{} "agent-set","agent":"scout","name":"Fox"
                {"emoji":"✨","id":"scout","name":"Fox"} "agent-reset","agent":"scout"
                {"emoji":"✨","id":"scout","name":"Scout"} "projects-sync" "problem":{ "diagnose"
                "text": "panel" "problem":{ "unmute" "label":"Listening" "voice-stop"
                "label":"Offline" "token-set","token":"t0ken","gateway":"Home" "url": "gateways"
                "hasToken":true "gateway-find" "devices":[] "gateway-add-device","device":"x"
                "problem":{ "gateway-add","url":"box" box:18789 "gateway-use","gateway":"box"
                box:18789 "gateway-remove","gateway":"box" box:18789 "gateway-encrypt" "problem":{
                "pair","form":"code" "rows":[ "pair","form":"link" "link": "token-remove" box:18789
                "token-reset" "problem":{ "chat","text":"x" "problem":{ "chat","text":"\t"
                "problem":{)")
                .simplified()
                .split(' ');
        QList<QByteArray> lines;
        for (qsizetype i = 0; i < questions.size(); i += 2) {
            lines.append(R"({"protocol":1,"command":)" + questions.at(i) + '}');
            lines.append(say(desk.home.socket(), lines.last()));
            QVERIFY2(lines.last().contains(questions.at(i + 1)), lines.join('\n'));
        }
        const QList<std::pair<QByteArray, QByteArray>> refused{
            {R"({"protocol":1,"command":"fly"})", R"("kind":"command")"},
            {"{status", R"("kind":"request")"},
            {R"({"command":"status"})", R"("kind":"request")"},
            {R"({"protocol":1,"command":1})", R"("kind":"request")"},
            {R"({"protocol":1,"command":"gemini-key-set"})", "there is no key"},
            {R"({"protocol":1,"command":"token-set"})", "there is no token"},
            {R"({"protocol":2})", "is older than this ostrellectl; restart"},
            {R"({"protocol":0.5,"command":"status"})", "is newer than this ostrellectl; update"},
        };
        for (const auto &[line, why] : refused) {
            lines.append(say(desk.home.socket(), line));
            QVERIFY2(lines.last().contains(why), lines.last());
        }
        QCOMPARE(ctl({u"quit"_s}).status, 0); // the tool that hangs ends with it
        QCOMPARE(desk.program->waitForEnd(), 0);
        const QByteArray array = R"({"type":"array","items":{"$ref":"file://)" SCHEMA R"("}})";
        const Run judged = run(u"/usr/bin/jsonschema"_s,
                               {u"-i"_s, desk.home.write(u"lines"_s, '[' + lines.join(',') + ']'),
                                desk.home.write(u"schema"_s, array)});
        QVERIFY2(judged.status == 0, judged.err.left(3000));
    }

    // Nothing in it may tell a stranger who the user is, what he says, or how to reach his gateway.
    void diagnosesWithoutSecrets()
    {
        Desk desk;
        const QByteArray token = desk.gateway.token();
        QCOMPARE(ctl({u"token"_s, u"set"_s}, token).status, 0);
        QTRY_COMPARE(ctl({u"chat"_s, u"canary in the chat"_s}).status, 0);
        OstrelleConfig config = OstrelleConfig::load();
        config.gateway.saved->append({.name = u"Gran"_s,
                                      .url = u"http://me:pa55@old.example/?t=canary#canary"_s,
                                      .token = u"Versions"_s});
        const QString odd = u"http://me:pa55/@#pa55@old.example/?t=canary"_s;
        config.gateway.saved->append({.name = odd, .url = odd, .token = u"pa55"_s});
        config.save();
        QCOMPARE(ctl({u"gateways"_s, u"add"_s, u"box"_s}).status, 0); // reads it again
        QCOMPARE(ctl({u"token"_s, u"set"_s, u"box"_s}, "status\n").status, 0);
        take({u"gemini-key set"_s, 0, {}, "Locale\n"});
        for (const QString &shows :
             {u"gateways use http://me@old.example/"_s, u"gateways --json"_s, u"status --json"_s}) {
            const Run shown = ctl(shows.split(u' '));
            QVERIFY2(shown.out.contains("http://me@old.example/") && !shown.out.contains("pa55") &&
                         !shown.out.contains("canary"),
                     shown.out);
        }
        QCOMPARE(Program({u"ostrelle://config?gatewayBaseURL=ftp://evil.example"_s}).waitForEnd(),
                 0);
        const QString file = desk.home.path(u"report"_s);
        const Run run = ctl({u"diagnose"_s, file});
        QCOMPARE(run.status, 0);
        const QByteArray report = desk.home.read(u"report"_s);
        QCOMPARE(report, run.out);
        QVERIFY(!(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther)));
        for (const QByteArray &secret :
             QByteArrayList{token, "canary", "pa55", "me@", "//box", "old.example", "Gran",
                            desk.home.path().toUtf8()}) {
            QVERIFY2(!report.contains(secret), secret);
            QVERIFY2(!desk.program->output().contains(secret) || secret.startsWith('/'), secret);
        }
        for (const char *part :
             {"Ostrelle 0", "Listening on port", "\"[removed]File\"", "\n[removed] ",
              "missing  Agent configured", "ageSeconds", "\"http://[host 1]/\"",
              "Link for \"[host]\" refused", "== [removed]\n", "\nXDG_CURRENT_DESKTOP="}) {
            QVERIFY2(report.contains(part), part);
        }
        take({u"diagnose "_s + file, 1, u": File exists\n$"_s});
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
