#include "app/Program.h"
#include "ctl/Ctl.h"
#include "gateway/StandInGateway.h"
#include "support/Rows.h"
#include "support/SimulatedGateway.h"
#include "tracker/GatewayTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTest>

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
        home.configure(gateway.url(), agent.serverPort());
        program.emplace();
        program->waitForPort();
    }

    const CtlHome home;
    const SimulatedGateway gateway;
    StandInGateway agent;
    std::optional<Program> program;
};

QJsonObject object(const QByteArray &line)
{
    return QJsonDocument::fromJson(line).object();
}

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

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &tool : GatewayTool::defaultCandidates()) {
            if (QFileInfo::exists(tool)) {
                QSKIP("a real gateway tool is installed, which the program would ask");
            }
        }
    }

    void tells()
    {
        const Desk desk;
        const QList<std::pair<QString, QString>> texts{
            {u"status"_s, u"Gateway +online, Home, .*\nVoice +switched off, Listening, local\n"
                          "Status server +running, port \\d+\nAgents +[^,]+, \\d+ bytes, ~/"_s},
            {u"agents"_s, u"Scout +busy +reads  \\[31mthe news\n"_s},
            {u"projects"_s, u"Attic +green +40% +tidy\n  Boxes +red +7%\n"_s},
            {u"cron"_s, u"Nightly +DISABLED +every 1d\n"_s},
            {u"gateways"_s, u"\\*  Home +http:.* +stored\n"_s},
        };
        for (const auto &[command, text] : texts) {
            const QRegularExpression expected(text, QRegularExpression::DotMatchesEverythingOption);
            Run told;
            const auto isTold = [&] {
                told = ctl({command});
                return expected.match(QString::fromUtf8(told.out)).hasMatch();
            };
            QVERIFY2(QTest::qWaitFor(isTold, patienceMilliseconds), told.out + told.err);
            QCOMPARE(told.status, 0);
            QVERIFY(ctl({command, u"--json"_s}).json().value(u"running"_s).toBool());
        }
        const Run setup = ctl({u"setup"_s});
        QVERIFY2(setup.out.contains("missing  Agent configured\n           duskrell onboard\n"),
                 setup.out);
        QCOMPARE(setup.status, 1);
    }

    void chatsOnceTheTokenIsRight()
    {
        const Desk desk;
        QCOMPARE(ctl({u"token"_s, u"set"_s}, "a wrong one\n").status, 0);
        QTRY_COMPARE(ctl({u"health"_s}).out, "Gateway rejects the token\n");
        QCOMPARE(ctl({u"health"_s}).status, 1);
        QCOMPARE(ctl({u"token"_s, u"set"_s}, desk.gateway.token() + '\n').status, 0);
        QTRY_COMPARE(ctl({u"health"_s}).out, "Gateway online, voice: Listening\n");
        QCOMPARE(ctl({u"health"_s, u"--json"_s}).json().value(u"well"_s), true);
        const QStringList ask{u"chat"_s, u"what"_s, u"time"_s, u"is"_s, u"it"_s};
        const Run reply = ctl(ask);
        QVERIFY2(reply.status == 0 && reply.out.size() > 2, reply.err);
        QCOMPARE(ctl({u"chat"_s, u"-"_s}, "what time\nis it\n").status, 0);
        playSimulator(desk.home, {{u"service"_s, u"error"_s}});
        const Run failed = ctl(ask);
        QCOMPARE(failed.err, "ostrellectl: Gateway error\n");
        QCOMPARE(failed.status, 1);
        QVERIFY(ctl({u"pair"_s, u"--text"_s}).out.contains("&token=" + desk.gateway.token()));
    }

    void keepsGateways()
    {
        const Desk desk;
        QCOMPARE(ctl({u"gateways"_s, u"add"_s, u"box"_s, u"--name"_s, u"Attic"_s}).out,
                 "Saved: http://box:18789\n");
        QCOMPARE(ctl({u"gateways"_s, u"use"_s, u"attic"_s}).out, "In use: http://box:18789\n");
        QCOMPARE(OstrelleConfig::load().gateway.url, u"http://box:18789"_s);
        QCOMPARE(ctl({u"gateways"_s, u"remove"_s, u"http://box:18789"_s}).status, 0);
        QCOMPARE(OstrelleConfig::load().gateway.saved->size(), 1);
        for (const QStringList &wrong : {QStringList{u"use"_s, u"nowhere"_s},
                                         {u"add"_s, u"http://u:p@box"_s},
                                         {u"add"_s, desk.gateway.url(), u"--name"_s, u"Other"_s}}) {
            const Run refused = ctl(QStringList(u"gateways"_s) + wrong);
            QVERIFY(refused.status == 1 && refused.err.count('\n') == 1);
        }
    }

    void mutesAndStarts()
    {
        Desk desk;
        QTRY_COMPARE(ctl({u"mute"_s}).status, 0); // once the agent has answered
        QTRY_COMPARE(desk.agent.requests("/mute").size(), 1);
        desk.agent.answer("/status",
                          StandInGateway::response(200, R"({"state":"listening","muted":true})"));
        QTRY_VERIFY(ctl({u"status"_s}).out.contains("Muted"));
        QCOMPARE(ctl({u"mute"_s}).status, 0);
        QCOMPARE(ctl({u"unmute"_s}).status, 0);
        desk.agent.answer("/status", StandInGateway::response(200, R"({"state":"listening"})"));
        QTRY_VERIFY(ctl({u"status"_s}).out.contains("Listening"));
        QCOMPARE(ctl({u"mute"_s, u"--toggle"_s}).status, 0);
        QTRY_COMPARE(desk.agent.requests("/mute").size(), 2);
        QCOMPARE(desk.agent.requests("/unmute").size(), 1);
        desk.agent.close();
        QTRY_COMPARE_WITH_TIMEOUT(ctl({u"mute"_s}).status, 1, 20000);
        QVERIFY(ctl({u"status"_s}).out.contains("switched off"));
        const Run start = ctl({u"voice"_s, u"restart"_s});
        QVERIFY2(start.status == 1 && start.err.contains("Python venv not found"), start.err);
        QVERIFY(!ctl({u"status"_s}).out.contains("switched off"));
        QCOMPARE(ctl({u"panel"_s}).err, "ostrellectl: this Ostrelle runs without a display\n");
    }

    // Both sides of each command, as the schema for other clients has them.
    void speaksAsDescribed()
    {
        const Desk desk;
        QList<QByteArray> lines;
        for (const char *command :
             {R"("hello")", R"("status")", R"("agents")", R"("projects")", R"("cron")",
              R"("setup")", R"("diagnose")", R"("panel")", R"("unmute")", R"("voice-stop")",
              R"("token-set","token":"t0ken","gateway":"Home")", R"("gateways")",
              R"("gateway-add","url":"box")", R"("gateway-use","gateway":"box")",
              R"("gateway-remove","gateway":"box")", R"("pair","form":"code")",
              R"("pair","form":"link")", R"("chat","text":"x")"}) {
            lines.append(QByteArray(R"({"protocol":1,"command":)") + command + '}');
            lines.append(say(desk.home.socket(), lines.last()));
            QVERIFY2(!lines.last().contains("does not know"), command);
        }
        const QByteArray unknown = say(desk.home.socket(), R"({"protocol":1,"command":"fly"})");
        QCOMPARE(object(unknown)["problem"_L1]["kind"_L1].toString(), u"command"_s);
        lines.append(unknown);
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
        config.gateway.saved->append(
            {.name = u"Old"_s, .url = u"http://me:canary@old/?t=canary#canary"_s});
        config.save();
        QCOMPARE(ctl({u"gateways"_s, u"add"_s, u"box"_s}).status, 0); // reads it again
        const QString file = desk.home.path(u"report"_s);
        const Run run = ctl({u"diagnose"_s, file});
        QCOMPARE(run.status, 0);
        const QByteArray report = desk.home.read(u"report"_s);
        QCOMPARE(report, run.out);
        QVERIFY(!(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther)));
        for (const QByteArray &secret : {token, QByteArray("canary"), desk.home.path().toUtf8()}) {
            QVERIFY2(!report.contains(secret), secret);
            QVERIFY2(!desk.program->output().contains(secret) || secret.startsWith('/'), secret);
        }
        for (const char *part : {"Ostrelle 0", "Listening on port", "\"statusFile\"",
                                 "missing  Agent configured", "ageSeconds", "@old/?"}) {
            QVERIFY2(report.contains(part), part);
        }
        QCOMPARE(ctl({u"diagnose"_s, file}).status, 1); // it is there already
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
