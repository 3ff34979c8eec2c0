#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include "wait_until.h"

#include "common/relay_frame.h"
#include "connection_guard.h"
#include "device_registry.h"
#include "field_rules.h"
#include "json_text.h"
#include "password_guard.h"
#include "relay_node.h"
#include "server_options.h"
#include "session_registry.h"
#include "signaling_hub.h"
#include "token_store.h"

namespace nimbral::server {
namespace {

TEST(JsonText, RefusesDeepNestingButNotBracketsInStrings) {
    EXPECT_FALSE(parseJson(std::string(33, '[') + std::string(33, ']')));
    EXPECT_TRUE(parseJson(std::string(32, '[') + std::string(32, ']')));
    EXPECT_TRUE(parseJson("{\"sdp\":\"" + std::string(100, '[') + "\\\"" + "\"}"));
    EXPECT_FALSE(parseJson("{\"a\":"));
    EXPECT_FALSE(parseJson(""));
}

TEST(JsonText, CompactFormReplacesBrokenUtf8InsteadOfThrowing) {
    const nlohmann::json value = {{"a", std::string("ok\xff")}};
    EXPECT_EQ(compactJson(value), "{\"a\":\"ok\xEF\xBF\xBD\"}");
    EXPECT_EQ(compactJson({{"session_id", "abc"}, {"type", "relay_join"}}),
              "{\"session_id\":\"abc\",\"type\":\"relay_join\"}");
}

TEST(JsonText, StringFieldsNameTheFirstMemberOfTheWrongType) {
    const auto value = *parseJson(R"({"a":"x","b":5,"c":[],"d":null})");
    StringFields fields(value);
    EXPECT_EQ(fields.get("a"), "x");
    EXPECT_EQ(fields.get("missing"), "");
    EXPECT_EQ(fields.get("d"), "");
    EXPECT_TRUE(fields.wrongType().empty());
    EXPECT_EQ(fields.get("b"), "");
    EXPECT_EQ(fields.get("c"), "");
    EXPECT_EQ(fields.wrongType(), "b");
}

TEST(TokenStore, TokensBelongToOneDeviceAndExpireAfterADay) {
    TokenStore tokens;
    QDateTime now = QDateTime::currentDateTimeUtc();
    tokens.setClock([&now] { return now; });
    const QString a = tokens.issue("111111111");
    const QString b = tokens.issue("222222222");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 43); // 32 bytes, base64url without padding
    EXPECT_FALSE(a.contains('+') || a.contains('/') || a.contains('='));
    EXPECT_EQ(tokens.clientFor(a), "111111111");
    EXPECT_EQ(tokens.clientFor(b), "222222222");
    EXPECT_EQ(tokens.clientFor("unknown"), "");

    now = now.addSecs(TokenStore::kLifetimeSeconds - 1);
    EXPECT_EQ(tokens.clientFor(a), "111111111");
    now = now.addSecs(1);
    EXPECT_EQ(tokens.clientFor(a), "");
}

TEST(TokenStore, ALoginRevokesTheDevicesEarlierTokensAndExpiredOnesAreDropped) {
    TokenStore tokens;
    QDateTime now = QDateTime::currentDateTimeUtc();
    tokens.setClock([&now] { return now; });
    const QString first = tokens.issue("111111111");
    const QString other = tokens.issue("222222222");
    const QString second = tokens.issue("111111111");
    EXPECT_EQ(tokens.clientFor(first), "");
    EXPECT_EQ(tokens.clientFor(second), "111111111");
    EXPECT_EQ(tokens.clientFor(other), "222222222");
    EXPECT_EQ(tokens.size(), 2);

    // A day later, issuing one token clears the expired ones without anyone asking for them.
    now = now.addSecs(TokenStore::kLifetimeSeconds);
    tokens.issue("333333333");
    EXPECT_EQ(tokens.size(), 1);

    // A device logging in over and over holds one token, and the store stays small.
    for (int i = 0; i < 5000; ++i) {
        tokens.issue("444444444");
    }
    EXPECT_EQ(tokens.size(), 2);
}

TEST(SessionRegistry, UnfinishedSessionsFailAndConnectedOnesStay) {
    SessionRegistry sessions;
    sessions.setCompleteTimeout(200);
    QSignalSpy ended(&sessions, &SessionRegistry::sessionEnded);
    Session& pending = sessions.create("111111111", "222222222", "remote_desktop", "K");
    const QString pendingId = pending.id;
    Session& connected = sessions.create("111111111", "333333333", "", "");
    connected.state = SessionState::Connected;
    const QString connectedId = connected.id;

    ASSERT_WAIT(ended.count() == 1, 3000);
    EXPECT_EQ(ended.at(0).at(0).toString(), pendingId);
    EXPECT_EQ(ended.at(0).at(1).toString(), "failed");
    ASSERT_NE(sessions.find(pendingId), nullptr);
    EXPECT_EQ(sessions.find(pendingId)->toJson()["state"], "failed");
    EXPECT_FALSE(sessions.isJoinable(pendingId));
    EXPECT_TRUE(sessions.isJoinable(connectedId));

    sessions.close(connectedId);
    EXPECT_EQ(sessions.find(connectedId), nullptr);
    EXPECT_EQ(ended.count(), 2);
    EXPECT_EQ(ended.at(1).at(1).toString(), "closed");
}

// A stranger guessing from one device and one address against a Target: the guesser is slowed
// and then stopped, the Target's owner is not.
TEST(PasswordGuard, AStrangerIsHeldBackWithoutLockingTheOwnerOut) {
    PasswordGuard guard;
    qint64 now = 0;
    guard.setClock([&now] { return now; });
    const QString target = "222222222";
    using Block = PasswordGuard::Block;

    for (int i = 0; i < PasswordGuard::kFreePairFailures; ++i) {
        EXPECT_EQ(guard.check("999999999", "192.0.2.1", target).block, Block::None) << i;
        guard.recordFailure("999999999", "192.0.2.1", target);
    }
    // Then a wait that doubles with each further failure.
    qint64 expectedWait = PasswordGuard::kFirstPairWaitMs;
    for (int i = 0; i < 4; ++i) {
        const auto verdict = guard.check("999999999", "192.0.2.1", target);
        EXPECT_EQ(verdict.block, Block::Pair) << i;
        EXPECT_EQ(verdict.retryAfterMs, expectedWait) << i;
        now += expectedWait;
        EXPECT_EQ(guard.check("999999999", "192.0.2.1", target).block, Block::None) << i;
        guard.recordFailure("999999999", "192.0.2.1", target);
        expectedWait *= 2;
    }
    // The owner's Master, elsewhere, is not held back at all.
    EXPECT_EQ(guard.check("111111111", "198.51.100.7", target).block, Block::None);
    // A success clears only the owner's own pair.
    guard.recordSuccess("111111111", target);
    EXPECT_EQ(guard.check("999999999", "192.0.2.1", target).block, Block::Pair);
}

TEST(PasswordGuard, GuessesSpreadOverTargetsOrDevicesHitTheCallersCeiling) {
    PasswordGuard guard;
    qint64 now = 0;
    guard.setClock([&now] { return now; });
    using Block = PasswordGuard::Block;
    // One device, one guess per Target.
    for (int i = 0; i < PasswordGuard::kMaxFailuresPerMaster; ++i) {
        const QString target = QString::number(300000000 + i);
        ASSERT_EQ(guard.check("999999999", "192.0.2.1", target).block, Block::None) << i;
        guard.recordFailure("999999999", "192.0.2.1", target);
    }
    EXPECT_EQ(guard.check("999999999", "192.0.2.1", "400000000").block, Block::Master);
    // Fresh devices from the same address are stopped by the address's count.
    EXPECT_EQ(guard.check("888888888", "192.0.2.1", "400000000").block, Block::Master);
    EXPECT_EQ(guard.check("888888888", "192.0.2.2", "400000000").block, Block::None);
    // The window slides: ten minutes later the caller may try again.
    now += PasswordGuard::kWindowMs;
    EXPECT_EQ(guard.check("999999999", "192.0.2.1", "400000000").block, Block::None);
}

TEST(PasswordGuard, ManyAttackersTogetherReachTheTargetsCeiling) {
    PasswordGuard guard;
    qint64 now = 0;
    guard.setClock([&now] { return now; });
    const QString target = "222222222";
    // Each attacker stays below its own limits; together they reach the Target's ceiling.
    for (int i = 0; i < PasswordGuard::kMaxFailuresPerTarget; ++i) {
        const QString master = QString::number(500000000 + i);
        const QString source = QStringLiteral("192.0.2.%1").arg(i % 250);
        ASSERT_EQ(guard.check(master, source, target).block, PasswordGuard::Block::None) << i;
        guard.recordFailure(master, source, target);
    }
    const auto verdict = guard.check("111111111", "198.51.100.7", target);
    EXPECT_EQ(verdict.block, PasswordGuard::Block::Target);
    EXPECT_EQ(verdict.retryAfterMs, PasswordGuard::kTargetBlockMs);
    EXPECT_EQ(guard.check("111111111", "198.51.100.7", "333333333").block,
              PasswordGuard::Block::None);
    now += PasswordGuard::kTargetBlockMs;
    EXPECT_EQ(guard.check("111111111", "198.51.100.7", target).block, PasswordGuard::Block::None);
}

TEST(PasswordGuard, ForgottenEntriesDoNotPileUp) {
    PasswordGuard guard;
    qint64 now = 0;
    guard.setClock([&now] { return now; });
    for (int i = 0; i < 20000; ++i) {
        if (i % 10 == 0) {
            now += PasswordGuard::kPairMemoryMs; // every entry so far has aged out
        }
        guard.recordFailure(QString::number(500000000 + i), QString::number(i),
                            QString::number(600000000 + i));
    }
    EXPECT_LT(guard.trackedEntries(), 3 * 8192);
}

TEST(FieldRules, EachKindHoldsOnlyWhatItCan) {
    // A P-256 public key in the wire's form, made with the openssl tool (DER SubjectPublicKeyInfo,
    // base64).
    const std::string key = "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEYJaubRHf0uRsiqi0i7exqmX1kDPo0HQ"
                            "gpLoaTSjSXd7oFdrRYEsLWvahSHOIisklnkX+mKjkWyCZLRPteRgUdg==";
    struct Case {
        FieldKind kind;
        std::string value;
        bool fits;
    };
    const Case cases[] = {
        {FieldKind::ClientId, "123456789", true},
        {FieldKind::ClientId, "023456789", false},
        {FieldKind::ClientId, "12345678", false},
        {FieldKind::ClientId, "12345678x", false},
        {FieldKind::DeviceSecret, std::string(64, 'a'), true},
        {FieldKind::DeviceSecret, std::string(64, 'A'), false},
        {FieldKind::Fingerprint, std::string(63, '0'), false},
        {FieldKind::DeviceName, std::string(64, 'n'), true},
        {FieldKind::DeviceName, std::string(65, 'n'), false},
        // Characters, not bytes: 64 umlauts are 128 bytes and fit.
        {FieldKind::DeviceName,
         [] {
             std::string text;
             for (int i = 0; i < 64; ++i) {
                 text += "\xC3\xA4";
             }
             return text;
         }(),
         true},
        {FieldKind::DeviceName, std::string(200 * 1024, 'n'), false},
        {FieldKind::Version, std::string(33, '1'), false},
        {FieldKind::Password, std::string(256, 'p'), true},
        {FieldKind::Password, std::string(257, 'p'), false},
        {FieldKind::PublicKey, key, true},
        {FieldKind::PublicKey, key.substr(0, 123) + "A", false},
        {FieldKind::PublicKey, std::string(124, 'A'), false},
        {FieldKind::PublicKey, key + key, false},
        {FieldKind::PublicKey, std::string(200 * 1024, 'A'), false},
        {FieldKind::Label, "SYMMETRIC", true},
        {FieldKind::Reason, std::string(257, 'r'), false},
        {FieldKind::ClientId, "", true},
    };
    for (const Case& c : cases) {
        const std::string detail = checkField("field", c.value, c.kind);
        EXPECT_EQ(detail.empty(), c.fits)
            << static_cast<int>(c.kind) << " " << c.value.substr(0, 40);
        if (!c.fits) {
            EXPECT_NE(detail.find("'field'"), std::string::npos) << detail;
        }
    }
}

TEST(TokenStore, CapabilitiesLiveAsLongAsTheDevicesToken) {
    TokenStore tokens;
    tokens.issue("111111111", {"relay_token"});
    tokens.issue("222222222");
    EXPECT_TRUE(tokens.hasCapability("111111111", "relay_token"));
    EXPECT_FALSE(tokens.hasCapability("222222222", "relay_token"));
    // An older program logging in later with the same ID announces nothing.
    tokens.issue("111111111");
    EXPECT_FALSE(tokens.hasCapability("111111111", "relay_token"));
    tokens.issue("111111111", {"relay_token"});
    tokens.revokeAll("111111111");
    EXPECT_FALSE(tokens.hasCapability("111111111", "relay_token"));
}

TEST(ConnectionLimiter, AnIpv6HostCountsAsItsWholeSlash64) {
    ConnectionLimiter limiter(2, 100);
    EXPECT_TRUE(limiter.admit(QHostAddress("2001:db8:1:2::1")));
    EXPECT_TRUE(limiter.admit(QHostAddress("2001:db8:1:2:ffff::7")));
    EXPECT_FALSE(limiter.admit(QHostAddress("2001:db8:1:2:abcd::9")));
    EXPECT_TRUE(limiter.admit(QHostAddress("2001:db8:1:3::1")));
    // IPv4, also when it arrives mapped on a dual-stack socket, counts per address.
    EXPECT_TRUE(limiter.admit(QHostAddress("192.0.2.1")));
    EXPECT_TRUE(limiter.admit(QHostAddress("::ffff:192.0.2.1")));
    EXPECT_FALSE(limiter.admit(QHostAddress("192.0.2.1")));
    EXPECT_TRUE(limiter.admit(QHostAddress("192.0.2.2")));
    limiter.release(QHostAddress("2001:db8:1:2::1"));
    EXPECT_TRUE(limiter.admit(QHostAddress("2001:db8:1:2::42")));
}

TEST(RelayNode, AnUnpairedJoinIsClosedAfterItsTimeout) {
    SessionRegistry sessions;
    ConnectionLimiter limiter(8, 8);
    RelayNode relay(sessions, limiter);
    relay.setUnpairedTimeout(300);
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost, 0));
    const QString sessionId = sessions.create("111111111", "222222222", "", "").id;

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, relay.port());
    ASSERT_TRUE(peer.waitForConnected(3000));
    const QByteArray join =
        "{\"session_id\":\"" + sessionId.toUtf8() + "\",\"type\":\"relay_join\"}";
    QByteArray frame(5, '\0');
    frame[4] = static_cast<char>(join.size());
    peer.write(frame + join);
    ASSERT_WAIT(relay.connectionCount() == 1, 3000);
    ASSERT_WAIT(peer.state() == QAbstractSocket::UnconnectedState, 3000);
    EXPECT_EQ(relay.connectionCount(), 0);
}

TEST(SignalingHub, ASocketThatNeverAuthenticatesIsToldWhyAndClosed) {
    TokenStore tokens;
    SessionRegistry sessions;
    DeviceRegistry devices;
    SignalingHub hub(tokens, sessions, devices);
    hub.setAuthTimeout(200);
    QWebSocketServer server(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QWebSocketServer::newConnection, &hub, [&] {
        hub.adopt(std::unique_ptr<QWebSocket>(server.nextPendingConnection()));
    });

    QWebSocket silent;
    QStringList received;
    QObject::connect(&silent, &QWebSocket::textMessageReceived,
                     [&received](const QString& text) { received << text; });
    silent.open(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/clients/123456789").arg(server.serverPort())));
    ASSERT_WAIT(silent.state() == QAbstractSocket::ConnectedState, 5000);
    ASSERT_WAIT(silent.state() == QAbstractSocket::UnconnectedState, 5000);
    EXPECT_EQ(silent.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    ASSERT_EQ(received.size(), 1);
    const auto reply = nlohmann::json::parse(received.front().toStdString());
    EXPECT_EQ(reply.value("type", ""), "AUTH_FAIL");
    EXPECT_EQ(reply.value("detail", ""), "Authentication timed out");
    EXPECT_FALSE(hub.isOnline(QStringLiteral("123456789")));
}

// One relayed stream between two sockets of this process, the receiver bound to `receiverSource`.
struct RelayedPair {
    QTcpSocket sender;
    QTcpSocket receiver;
    QByteArray received;

    bool join(quint16 port, const QString& sessionId, const QHostAddress& receiverSource) {
        const QByteArray join =
            "{\"session_id\":\"" + sessionId.toUtf8() + "\",\"type\":\"relay_join\"}";
        QByteArray frame(5, '\0');
        frame[4] = static_cast<char>(join.size());
        receiver.bind(receiverSource);
        for (QTcpSocket* socket : {&sender, &receiver}) {
            socket->connectToHost(QHostAddress::LocalHost, port);
            if (!socket->waitForConnected(3000)) {
                return false;
            }
            socket->write(frame + join);
        }
        // From here on the receiver takes nothing until the test says so.
        receiver.setReadBufferSize(1);
        return true;
    }
};

QByteArray frames(int count, char fill) {
    QByteArray payload(1024 * 1024 - 5, fill);
    QByteArray frame(relay_frame::kHeaderBytes, '\0');
    relay_frame::writeHeader(frame.data(), 1, static_cast<quint32>(payload.size()));
    return (frame + payload).repeated(count);
}

// Receivers that never read make the relay hold what their senders send, but only up to the
// budgets: per source over all its connections, and in all. Senders beyond them are not read
// (TCP pushes back), others go on, and nothing is lost once the receivers read.
TEST(RelayNode, DataWaitingForReceiversStaysWithinTheBudgets) {
    constexpr qint64 kPerSource = 2 * 1024 * 1024;
    constexpr qint64 kTotal = 3 * 1024 * 1024;
    SessionRegistry sessions;
    ConnectionLimiter limiter(64, 64);
    RelayNode relay(sessions, limiter);
    relay.setWaitingBudgets(kPerSource, kTotal);
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<RelayedPair>> stalled;
    for (int i = 0; i < 2; ++i) {
        stalled.push_back(std::make_unique<RelayedPair>());
        const QString id = sessions.create("111111111", "222222222", "", "").id;
        ASSERT_TRUE(stalled.back()->join(relay.port(), id, QHostAddress("127.0.0.2")));
    }
    ASSERT_WAIT(relay.connectionCount() == 4, 3000);
    const QByteArray sent = frames(24, 'a');
    for (auto& pair : stalled) {
        pair->sender.write(sent);
    }
    qint64 peak = 0;
    (void)QTest::qWaitFor(
        [&] {
            peak = qMax(peak, relay.waitingBytes());
            return false;
        },
        1500);
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, kPerSource) << "two stalled receivers of one source held more than its budget";

    // Another source still gets its stream through, within what is left of the total.
    RelayedPair other;
    ASSERT_TRUE(other.join(relay.port(), sessions.create("333333333", "444444444", "", "").id,
                           QHostAddress("127.0.0.3")));
    other.receiver.setReadBufferSize(0);
    const QByteArray otherSent = frames(6, 'b');
    other.sender.write(otherSent);
    ASSERT_WAIT(
        [&] {
            other.received += other.receiver.readAll();
            peak = qMax(peak, relay.waitingBytes());
            return other.received.size() >= otherSent.size();
        }(),
        20000);
    EXPECT_EQ(other.received, otherSent);
    EXPECT_LE(peak, kTotal);

    // The stalled ones read at last: every byte arrives, in order.
    for (auto& pair : stalled) {
        pair->receiver.setReadBufferSize(0);
    }
    ASSERT_WAIT(
        [&] {
            bool all = true;
            for (auto& pair : stalled) {
                pair->received += pair->receiver.readAll();
                all = all && pair->received.size() >= sent.size();
            }
            return all;
        }(),
        30000);
    for (auto& pair : stalled) {
        EXPECT_TRUE(pair->received == sent);
    }
    EXPECT_EQ(relay.waitingBytes(), 0);
}

TEST(ServerOptions, TheDatabaseIsAnSQLiteFileOrAPostgresUrl) {
    const ServerOptions shared = parseServerOptions(
        {"NimbralServer", "--db", "postgresql://nimbral:s%40cret@db.example:6543/registry"});
    ASSERT_TRUE(shared.error.isEmpty()) << shared.error.toStdString();
    EXPECT_EQ(shared.database.kind, DatabaseLocation::Kind::PostgreSQL);
    EXPECT_EQ(shared.database.host, "db.example");
    EXPECT_EQ(shared.database.port, 6543);
    EXPECT_EQ(shared.database.user, "nimbral");
    EXPECT_EQ(shared.database.password, "s@cret");
    EXPECT_EQ(shared.database.database, "registry");
    EXPECT_EQ(shared.database.describe(), "postgresql://nimbral@db.example:6543/registry")
        << "the log never shows the password";
    const ServerOptions local =
        parseServerOptions({"NimbralServer", "--db", "postgres://me@/nimbral?host=/run/pg"});
    ASSERT_TRUE(local.error.isEmpty()) << local.error.toStdString();
    EXPECT_EQ(local.database.host, "/run/pg");
    EXPECT_EQ(local.database.port, 5432);

    const struct {
        const char* value;
        const char* error;
    } refused[] = {
        {"", "--db needs a file name or a URL"},
        {"postgresql://me@host:5432", "names no database"},
        {"postgresql://me@host/a/b", "names no database"},
        {"postgresql://me@host/db?sslmode=require", "'sslmode' is not understood"},
        {"postgresql://me@host:port/db", "not a PostgreSQL URL"},
    };
    for (const auto& bad : refused) {
        const ServerOptions options = parseServerOptions({"NimbralServer", "--db", bad.value});
        EXPECT_TRUE(options.error.contains(QLatin1String(bad.error)))
            << bad.value << ": " << options.error.toStdString();
    }
}

TEST(ServerOptions, DefaultsAndOverrides) {
    const ServerOptions defaults = parseServerOptions({"NimbralServer"});
    EXPECT_TRUE(defaults.error.isEmpty());
    EXPECT_EQ(defaults.listenAddress, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(defaults.listenPort, 8080);
    EXPECT_EQ(defaults.relayPort, 9000);

    const ServerOptions given = parseServerOptions(
        {"NimbralServer", "--listen", "0.0.0.0:443", "--relay-port", "0", "--db", "/tmp/x.db"});
    EXPECT_TRUE(given.error.isEmpty());
    EXPECT_EQ(given.listenAddress, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(given.listenPort, 443);
    EXPECT_EQ(given.relayPort, 0);
    EXPECT_EQ(given.database.kind, DatabaseLocation::Kind::SQLite);
    EXPECT_EQ(given.database.path, "/tmp/x.db");

    const ServerOptions ipv6 = parseServerOptions({"NimbralServer", "--listen", "[::1]:8080"});
    EXPECT_TRUE(ipv6.error.isEmpty());
    EXPECT_EQ(ipv6.listenAddress, QHostAddress(QHostAddress::LocalHostIPv6));

    EXPECT_EQ(defaults.maxConnectionsPerAddress, 256);
    EXPECT_EQ(defaults.registrationsPerMinute, 30);
    const ServerOptions limits = parseServerOptions(
        {"NimbralServer", "--max-connections-per-address", "4", "--max-connections", "10",
         "--registrations-per-minute", "2", "--http-idle-timeout", "5"});
    EXPECT_TRUE(limits.error.isEmpty()) << limits.error.toStdString();
    EXPECT_EQ(limits.maxConnectionsPerAddress, 4);
    EXPECT_EQ(limits.maxConnections, 10);
    EXPECT_EQ(limits.registrationsPerMinute, 2);
    EXPECT_EQ(limits.httpIdleTimeoutSeconds, 5);

    for (const QStringList& bad : {QStringList{"NimbralServer", "--max-connections", "0"},
                                   QStringList{"NimbralServer", "--http-idle-timeout", "soon"},
                                   QStringList{"NimbralServer", "--listen", "127.0.0.1"},
                                   QStringList{"NimbralServer", "--listen", ":80"},
                                   QStringList{"NimbralServer", "--listen", "127.0.0.1:99999"},
                                   QStringList{"NimbralServer", "--tls-key", "k.pem"},
                                   QStringList{"NimbralServer", "--relay-port"}}) {
        EXPECT_FALSE(parseServerOptions(bad).error.isEmpty()) << bad.join(' ').toStdString();
    }
}

} // namespace
} // namespace nimbral::server
