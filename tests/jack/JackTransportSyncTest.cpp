/*
 * Runs the JACK transport sync against a live test server, with a second client standing in for
 * another program on the same transport. Changes made by that client must come out of the sync
 * service as queued requests, while the service's own changes must show on the transport and bring
 * back nothing but the acknowledgement of a start. Transport changes take effect in a later
 * process cycle, so the tests wait for one to show on the second client before making the next.
 * The last test puts a project and its sync connection on top and checks both directions through
 * the play state and the song position.
 */
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/transport.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jack/JackServerSuite.h"
#include "midi/PlayerControl.h"
#include "midi/SyncConnection.h"
#include "midi/TransportCommands.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/jack/JackRouter.h"
#include "platform/jack/JackTransportSync.h"
#include "platform/midi/SyncChoice.h"
#include "platform/ui/ScriptedRequester.h"
#include "platform/virtual/InProcessRouter.h"
#include "project/Project.h"
#include "project/ProjectReset.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;

// Turns seconds into transport frames. The server runs at 48000 frames per second, so 1.5 s is the
// frame 72000 expected below.
constexpr jack_nframes_t kRate = JackTestServer::kSampleRate;

// Polls about once a millisecond. The condition is tested before the deadline, so it gets at least
// one look, and one more after a sleep that overran the time.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 2s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Another program on the transport: moves it with jack_transport_* and
// looks at what it shows.
class TransportPeer {
public:
    TransportPeer() {
        // JackNoStartServer makes the open fail when no server runs, instead of launching one.
        client_ = jack_client_open("transport-peer", JackNoStartServer, nullptr);
        // A client that can't be activated is closed again, so a null client_ is the one sign of
        // failure that open() has to report.
        if (client_ != nullptr && jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~TransportPeer() {
        if (client_ == nullptr) return;
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    // The destructor closes the client, so a copy would close it a second time.
    TransportPeer(const TransportPeer&) = delete;
    TransportPeer& operator=(const TransportPeer&) = delete;

    bool open() const { return client_ != nullptr; }
    // These calls pass client_ on unchecked, so open() must have been true before. They return
    // before the change has taken effect, which is why callers follow them with a wait.
    void start() { jack_transport_start(client_); }
    void stop() { jack_transport_stop(client_); }
    void locate(jack_nframes_t frame) { jack_transport_locate(client_, frame); }

    jack_transport_state_t state() const { return jack_transport_query(client_, nullptr); }
    jack_nframes_t frame() const {
        jack_position_t position;
        jack_transport_query(client_, &position);
        return position.frame;
    }
    bool waitFor(jack_transport_state_t state) const {
        return waitUntil([&] { return this->state() == state; });
    }
    // Looks at the frame as well as the state: after a locate on a stopped transport the state
    // alone would already match while the old position still stands.
    bool waitStoppedAt(jack_nframes_t frame) const {
        return waitUntil([&] { return state() == JackTransportStopped && this->frame() == frame; });
    }

private:
    jack_client_t* client_ = nullptr;
};

// A request reduced to what the tests compare. The seconds are compared exactly, which works
// because the tests use positions such as 96000 / 48000 = 2.0 that a double holds exactly.
struct Seen {
    int type;
    double seconds;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the lists when a
// comparison fails.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{" << seen.type << ", " << seen.seconds << "}";
}

class JackTransportSyncTest : public JackServerSuite {
protected:
    void SetUp() override {
        JackServerSuite::SetUp();
        // A skip or a fatal failure in the base class returns from the base SetUp alone, so it has
        // to be asked for here before a client is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        peer_ = std::make_unique<TransportPeer>();
        ASSERT_TRUE(peer_->open());
        // The transport outlives the clients of earlier tests.
        peer_->stop();
        peer_->locate(0);
        ASSERT_TRUE(peer_->waitStoppedAt(0));

        ASSERT_EQ(sync_.open(), SyncServiceOpening::Opened);
        ASSERT_TRUE(sync_.connect());
        std::this_thread::sleep_for(30ms);  // a few cycles: the watch is primed
        // A zero time still empties the queue once, so this shows that the stop and locate above
        // left no request behind for the test to trip over.
        ASSERT_EQ(collect(0ms), std::vector<Seen>{});
    }

    // Every request taken within the time, or until `until` has arrived.
    std::vector<Seen> collect(std::chrono::milliseconds within,
                              std::optional<int> until = std::nullopt) {
        std::vector<Seen> seen;
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            // Empties the queue before looking at the deadline. When `until` arrives the rest
            // stays queued, so a following collect() shows whatever came after it.
            while (const std::optional<SyncRequest> request = sync_.takeRequest()) {
                seen.push_back({request->type, request->seconds});
                if (until && request->type == *until) return seen;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return seen;
            // Sleeps for at most the time left. Whatever ends the wait, the loop goes back to the
            // queue and the clock, so a wake without a request does no harm.
            sync_.requestSignal().waitFor(
                std::chrono::duration_cast<ClockDuration>(deadline - now));
        }
    }

    // Created in SetUp because its constructor opens a client at once, which has to wait until the
    // server is known to run. sync_ opens its client in open() instead.
    std::unique_ptr<TransportPeer> peer_;
    JackTransportSync sync_;
};

TEST_F(JackTransportSyncTest, AnotherClientsLocateStartAndStopArriveAsRequests) {
    peer_->locate(2 * kRate);
    ASSERT_TRUE(peer_->waitStoppedAt(2 * kRate));
    peer_->start();
    ASSERT_TRUE(peer_->waitFor(JackTransportRolling));
    std::this_thread::sleep_for(100ms);  // rolling on is no locate
    peer_->locate(kRate);
    // The transport has rolled on from frame 96000, so a frame below that proves that the locate
    // to 48000 has landed. Stopping earlier could let the stop overtake it.
    ASSERT_TRUE(waitUntil(
        [&] { return peer_->state() == JackTransportRolling && peer_->frame() < 2 * kRate; }));
    peer_->stop();

    EXPECT_EQ(collect(2s, sync_request::kStop), (std::vector<Seen>{{sync_request::kLocate, 2.0},
                                                                   {sync_request::kStart, 0.0},
                                                                   {sync_request::kLocate, 1.0},
                                                                   {sync_request::kStop, 0.0}}));
    // The first collect() returned at the stop, so this one would catch a repeated or late
    // request.
    EXPECT_EQ(collect(100ms), std::vector<Seen>{});
    EXPECT_EQ(sync_.droppedRequests(), 0u);
}

TEST_F(JackTransportSyncTest, OurChangesReachTheOtherClientAndOnlyTheStartIsAnswered) {
    sync_.locate(1.5);
    EXPECT_TRUE(peer_->waitStoppedAt(72000));
    sync_.start();
    EXPECT_TRUE(peer_->waitFor(JackTransportRolling));
    // The whole list is compared, so an echo of our own locate or a plain start ahead of the
    // acknowledgement would fail here.
    EXPECT_EQ(collect(1s, sync_request::kStartAcknowledged),
              (std::vector<Seen>{{sync_request::kStartAcknowledged, 0.0}}));
    std::this_thread::sleep_for(50ms);
    sync_.stop();
    EXPECT_TRUE(peer_->waitFor(JackTransportStopped));
    sync_.locate(0.0);
    EXPECT_TRUE(peer_->waitStoppedAt(0));
    EXPECT_EQ(collect(200ms), std::vector<Seen>{});
}

TEST_F(JackTransportSyncTest, AStartWhileTheTransportRollsIsAcknowledgedWhereWeLocated) {
    peer_->start();
    ASSERT_TRUE(peer_->waitFor(JackTransportRolling));
    // Takes the other client's start off the queue, so that the next list holds just the answer to
    // ours.
    ASSERT_EQ(collect(1s, sync_request::kStart), (std::vector<Seen>{{sync_request::kStart, 0.0}}));

    sync_.locate(3.0);
    sync_.start();
    EXPECT_EQ(collect(1s, sync_request::kStartAcknowledged),
              (std::vector<Seen>{{sync_request::kStartAcknowledged, 0.0}}));
    const jack_nframes_t frame = peer_->frame();
    // The transport keeps rolling between the acknowledgement and this query, so a range of one
    // second is accepted: frames 144000 to 191999. An acknowledgement sent before our locate took
    // effect would show a frame below it.
    EXPECT_GE(frame, 3 * kRate);
    EXPECT_LT(frame, 4 * kRate);
}

TEST_F(JackTransportSyncTest, WhileDisconnectedNothingIsQueued) {
    sync_.disconnect();
    peer_->locate(kRate);
    ASSERT_TRUE(peer_->waitStoppedAt(kRate));
    peer_->start();
    ASSERT_TRUE(peer_->waitFor(JackTransportRolling));
    peer_->stop();
    ASSERT_TRUE(peer_->waitFor(JackTransportStopped));
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(sync_.takeRequest());

    // Connected again, it reports from then on, not what happened meanwhile.
    ASSERT_TRUE(sync_.connect());
    // The position moved to 48000 or beyond while disconnected, yet the list must hold the start
    // alone, without a locate for that jump.
    peer_->start();
    EXPECT_EQ(collect(1s, sync_request::kStart), (std::vector<Seen>{{sync_request::kStart, 0.0}}));
}

TEST(JackTransportSyncMissingTest, WithoutAServerTheServiceIsMissingAndCannotConnect) {
    JackTransportSyncOptions options;
    // The process id keeps the name apart from those of test runs going on at the same time.
    options.serverName = "trelvo-no-server-" + std::to_string(::getpid());
    JackTransportSync sync(options);
    EXPECT_EQ(sync.open(), SyncServiceOpening::Missing);
    EXPECT_FALSE(sync.connect());
    sync.start();  // without a client: nothing, and no crash
    sync.locate(1.0);
    sync.stop();
    EXPECT_FALSE(sync.takeRequest());
}

// The sync service follows the routing service: on JACK it is the transport
// the other clients see; with the in-process router it reaches nobody, even
// while a JACK server runs.
TEST_F(JackTransportSyncTest, TheSyncChoiceFollowsTheRouter) {
    MonotonicClock clock;
    std::string failure;
    const std::unique_ptr<JackRouter> jack = JackRouter::open(clock, failure);
    ASSERT_NE(jack, nullptr) << failure;
    SyncChoice onJack = openSyncService(*jack);
    ASSERT_EQ(onJack.opening, SyncServiceOpening::Opened);
    ASSERT_TRUE(onJack.service->connect());
    onJack.service->start();
    EXPECT_TRUE(peer_->waitFor(JackTransportRolling));
    onJack.service->stop();
    ASSERT_TRUE(peer_->waitFor(JackTransportStopped));
    // The frame the transport must still show after the in-process service has been told to locate
    // and start.
    const jack_nframes_t stoppedAt = peer_->frame();

    InProcessRouter internal(clock);
    SyncChoice alone = openSyncService(internal);
    ASSERT_EQ(alone.opening, SyncServiceOpening::Opened);
    ASSERT_TRUE(alone.service->connect());
    alone.service->locate(1.0);
    alone.service->start();
    // More than two periods of 21 ms, time enough for a change that did reach the server to show.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(peer_->state(), JackTransportStopped);
    EXPECT_EQ(peer_->frame(), stoppedAt);
    // Now the other direction: a start on the JACK transport must not turn up as a request in the
    // in-process service.
    peer_->start();
    ASSERT_TRUE(peer_->waitFor(JackTransportRolling));
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(alone.service->takeRequest());
    peer_->stop();
}

// Stands in for a player without running one. It reports idle at once, so transport commands that
// wait for it go straight on.
struct IdlePlayer final : PlayerControl {
    void wakePlayer() override {}
    bool waitUntilIdle(ClockDuration) override { return true; }
};

TEST_F(JackTransportSyncTest, TheProgramFollowsTheTransportAndLeadsIt) {
    ScriptedRequester requester;
    SilentObserver observer;
    Project project(requester, observer);
    newProject(project);  // 120 bpm
    char* printed = nullptr;
    std::size_t printedSize = 0;
    // Catches in memory what the connection prints. The buffer and its size are valid after a
    // flush or close, so they are read after fclose() below, and the buffer is ours to free.
    std::FILE* debug = open_memstream(&printed, &printedSize);
    SyncConnection connection(project, &sync_, {kStartAcknowledgementWait, debug});
    connection.connectSync();
    IdlePlayer player;
    const TransportLinks links{player, connection};
    // Requests reach the project through serveSyncPort(), so each poll serves the port once before
    // it looks at the result.
    const auto serveUntil = [&](const std::function<bool()>& done) {
        return waitUntil([&] {
            connection.serveSyncPort(links);
            return done();
        });
    };

    // Followed: another program locates to 2 s and starts, then stops.
    peer_->locate(2 * kRate);
    ASSERT_TRUE(peer_->waitStoppedAt(2 * kRate));
    peer_->start();
    EXPECT_TRUE(serveUntil([&] { return project.playState.load() == PlayState::Playing; }));
    // At 120 bpm, 2 s are 4 beats, and 1024 / 4 gives 256 position units to a beat. The locate to
    // 2048 below is therefore 8 beats, or 4 s.
    EXPECT_EQ(project.songPosition.load(), 1024);
    peer_->stop();
    EXPECT_TRUE(serveUntil([&] { return project.playState.load() == PlayState::Stopped; }));

    // Led: our locate and start show on the transport; the start waits for
    // its acknowledgement, which comes well within the bound.
    locate(project, links, 2048);
    EXPECT_TRUE(peer_->waitStoppedAt(4 * kRate));
    const auto began = std::chrono::steady_clock::now();
    startPlayback(project, links, false);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms);
    // startPlayback() has waited for the acknowledgement, so the transport must roll already and
    // one look without waiting is enough.
    EXPECT_EQ(peer_->state(), JackTransportRolling);
    stopPlayback(project, links);
    EXPECT_TRUE(peer_->waitFor(JackTransportStopped));
    // Serves once more, so that anything our own changes sent back would get its chance to disturb
    // the play state.
    connection.serveSyncPort(links);
    EXPECT_EQ(project.playState.load(), PlayState::Stopped);

    std::fclose(debug);
    EXPECT_EQ(std::string(printed, printedSize), "") << "the start was answered otherwise";
    std::free(printed);
}

}  // namespace
}  // namespace trelvo
