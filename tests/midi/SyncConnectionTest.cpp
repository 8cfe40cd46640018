/*
 * Runs the transport commands against a fake sync service and checks both directions of the link.
 * Outward, locate, start and stop pass through TransportLinks to the SyncConnection and show up in
 * service.log; a start then waits for its acknowledgement, up to a bound. Inward, service.deliver
 * queues requests and serveSyncPort acts on them, changing the project's play state or song
 * position. The connection knows for itself whether it is connected and mirrors that into
 * project.sync.connected, which a project reset or load can change separately.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "files/ProjectFile.h"
#include "midi/PlayerControl.h"
#include "midi/SyncConnection.h"
#include "midi/TransportCommands.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"
#include "project/ProjectReset.h"
#include "support/FakeSyncService.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// The redraws a locate asks for.
struct PositionObserver final : ModelObserver {
    Log calls;
    void redrawPositionDisplays() override { calls.emplace_back("positions"); }
    void redrawCursorLines() override { calls.emplace_back("cursors"); }
};

// Takes the place of the player thread. It reports idle at once, so stopping has nothing to wait
// for, and it never advances the song position, which lets the tests compare exact locate times.
struct IdlePlayer final : PlayerControl {
    int wakes = 0;
    void wakePlayer() override { ++wakes; }
    bool waitUntilIdle(ClockDuration) override { return true; }
};

// What the connection prints, read back from memory.
class CapturedOutput {
public:
    CapturedOutput() : file_(open_memstream(&buffer_, &size_)) {}
    ~CapturedOutput() {
        // The order matters: closing still writes through buffer_ and size_, and the malloc'd
        // buffer may be freed only after that.
        std::fclose(file_);
        std::free(buffer_);
    }
    // The stream keeps the addresses of buffer_ and size_, so a copy would share the stream and
    // close it a second time.
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::FILE* file() const { return file_; }
    std::string text() {
        // buffer_ and size_ are current only after a flush, and a later write may move the buffer,
        // hence the returned copy.
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

class SyncConnectionTest : public ::testing::Test {
protected:
    SyncConnectionTest() {
        newProject(project);
        project.positionMarkers = {};
    }

    // The wait bounds how long a start blocks for its acknowledgement. Tests of that bound pass a
    // short one, so they need not sit through two seconds.
    SyncConnection makeConnection(std::chrono::milliseconds wait = 2000ms) {
        return SyncConnection(project, &service, {wait, output.file()});
    }
    void connect() {
        sync.connectSync();
        // Forgets the "connect" entry, so a test's expected log starts with what it does itself.
        service.log.clear();
    }
    PlayState state() const { return project.playState.load(); }

    ScriptedRequester requester;
    PositionObserver observer;
    Project project{requester, observer};
    test::FakeSyncService service;
    CapturedOutput output;
    // Declared after project, service and output because its initializer uses them; links in turn
    // needs player and sync. Moving these members would hand out objects not yet constructed.
    SyncConnection sync = makeConnection();
    IdlePlayer player;
    TransportLinks links{player, sync};
};

TEST_F(SyncConnectionTest, ConnectingMirrorsIntoTheProjectAndHappensOnce) {
    sync.connectSync();
    sync.connectSync();
    EXPECT_TRUE(sync.connected());
    EXPECT_EQ(project.sync.connected, 1);
    EXPECT_EQ(service.log, Log{"connect"});
    EXPECT_TRUE(requester.messages().empty());
}

TEST_F(SyncConnectionTest, ARefusedOrMissingServiceShowsTheFixedTextAndStaysDisconnected) {
    service.refuseConnect = true;
    sync.connectSync();
    // No service at all has to end like a refusal: the same text, once per attempt, and no signal
    // to wait on.
    SyncConnection missing(project, nullptr);
    missing.connectSync();

    EXPECT_FALSE(sync.connected());
    EXPECT_FALSE(missing.connected());
    EXPECT_EQ(project.sync.connected, 0);
    EXPECT_EQ(requester.messages(),
              (Log{"Could not connect to JACK transport", "Could not connect to JACK transport"}));
    EXPECT_EQ(missing.requestSignal(), nullptr);
}

TEST_F(SyncConnectionTest, DisconnectReachesTheServiceEvenAfterAResetClearedTheFlag) {
    connect();
    // The project's flag is cleared here while the connection stays up. Disconnecting must
    // therefore go by the connection's own state, or the service would never be told. The second
    // call finds nothing left to close.
    resetProjectToDefaults(project);  // as New does before the engine is told
    sync.disconnectSync();
    sync.disconnectSync();
    EXPECT_EQ(service.log, Log{"disconnect"});
    EXPECT_FALSE(sync.connected());
    EXPECT_EQ(project.sync.connected, 0);
}

TEST_F(SyncConnectionTest, ConnectingDropsRequestsLeftFromBefore) {
    // Queued before the connection exists. Connecting empties the queue, so the serve below finds
    // no start to act on.
    service.deliver({sync_request::kStart});
    connect();
    sync.serveSyncPort(links);
    EXPECT_EQ(state(), PlayState::Stopped);
}

TEST_F(SyncConnectionTest, WhileDisconnectedTheTransportNeverTouchesTheService) {
    startPlayback(project, links, false);
    stopPlayback(project, links);
    locate(project, links, 2048);
    stopOrRewind(project, links);
    startRecording(project, links);
    stopPlayback(project, links);
    EXPECT_TRUE(service.log.empty());

    // Requests that come in meanwhile are dropped, not kept for later.
    service.deliver({sync_request::kStart});
    // Serving while disconnected still drains the queue; otherwise this start would fire after a
    // later connect.
    sync.serveSyncPort(links);
    EXPECT_EQ(state(), PlayState::Stopped);
    EXPECT_EQ(service.waiting(), 0u);
}

TEST_F(SyncConnectionTest, TheTransportAnnouncesThroughTheConnection) {
    project.smpteStart = 600;  // tick 0 lies at one second
    computeTempoTimes(project);
    connect();
    locate(project, links, 1024);  // one second at 120 bpm
    startPlayback(project, links, false);
    stopPlayback(project, links);
    startRecording(project, links);
    stopPlayback(project, links);
    // The 1024 ticks take two seconds at 512 ticks a second, and smpteStart adds one, hence 3.
    // Starting to play or record sends its own locate before the start, so the service begins from
    // the same place; stopping sends just the stop.
    EXPECT_EQ(service.log,
              (Log{"locate 3", "locate 3", "start", "stop", "locate 3", "start", "stop"}));
    EXPECT_EQ(output.text(), "");
}

TEST_F(SyncConnectionTest, AStartMadeBySyncIsNotAnnouncedBack) {
    connect();
    service.deliver({sync_request::kStart});
    sync.serveSyncPort(links);
    EXPECT_EQ(state(), PlayState::Playing);
    // The wake shows that the request took the normal way into playing, while the empty log shows
    // that neither a locate nor a start went back to the service.
    EXPECT_EQ(player.wakes, 1);
    EXPECT_TRUE(service.log.empty());
}

TEST_F(SyncConnectionTest, PlayingBeginsOnlyOnceTheAcknowledgementArrived) {
    connect();
    // Without an automatic reply, startPlayback blocks this thread until the other one delivers
    // the acknowledgement.
    service.replyToStart.reset();
    // Taken before the thread starts its sleep, so that a busy machine can
    // only make the wait look longer.
    const auto began = std::chrono::steady_clock::now();
    std::thread other([this] {
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(state(), PlayState::Stopped);
        service.deliver({sync_request::kStartAcknowledged});
    });
    startPlayback(project, links, false);
    const auto took = std::chrono::steady_clock::now() - began;
    other.join();

    EXPECT_EQ(state(), PlayState::Playing);
    EXPECT_GE(took, 100ms);
    // Well under the connection's 2000 ms bound, so it was the acknowledgement that ended the wait
    // and not the timeout.
    EXPECT_LT(took, 1500ms);
    EXPECT_EQ(output.text(), "");
}

TEST_F(SyncConnectionTest, AStartThatIsNeverAcknowledgedGivesUpAfterTheBound) {
    // A second connection on the same service with a bound of 80 ms; it needs its own links, since
    // the fixture's lead to sync.
    SyncConnection impatient = makeConnection(80ms);
    TransportLinks impatientLinks{player, impatient};
    impatient.connectSync();
    service.replyToStart.reset();

    const auto began = std::chrono::steady_clock::now();
    startPlayback(project, impatientLinks, false);
    const auto took = std::chrono::steady_clock::now() - began;

    // Running out of time is no failure: the song plays anyway and nothing is printed.
    EXPECT_EQ(state(), PlayState::Playing);
    EXPECT_GE(took, 80ms);
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(output.text(), "");

    // The late acknowledgement is dropped, not taken for a request.
    service.deliver({sync_request::kStartAcknowledged});
    impatient.serveSyncPort(impatientLinks);
    EXPECT_EQ(state(), PlayState::Playing);
}

TEST_F(SyncConnectionTest, AnyOtherReplyToTheStartIsPrintedAndConsumed) {
    connect();
    // The first message after the start counts as its reply whatever its type. The printed 3 is
    // the type number of kStop, and playing goes on regardless.
    service.replyToStart = SyncRequest{sync_request::kStop};
    startPlayback(project, links, false);
    EXPECT_EQ(output.text(), "got unexpected JACK transport message type: 3\n");
    EXPECT_EQ(state(), PlayState::Playing);

    sync.serveSyncPort(links);  // the stop was the reply, not a request
    EXPECT_EQ(state(), PlayState::Playing);
}

TEST_F(SyncConnectionTest, ALocateRequestMovesTheStoppedSongPosition) {
    struct Case {
        double seconds;
        Tick position;
    };
    const Case cases[] = {
        {2.0, 1024},     // 1200 units at 120 bpm
        {2.0049, 1024},  // truncated to 1202 units, the tick resolves to tenths
        {0.0, 0},       {-3.0, 0}, {std::nan(""), 0},
    };
    connect();
    for (const Case& c : cases) {
        // A position that none of the cases expects, so even a locate to 0 has to move it. The
        // markers are cleared for the same reason: the locate must look them up again.
        project.songPosition = 777;
        project.positionMarkers = {};
        observer.calls.clear();
        service.deliver({sync_request::kLocate, c.seconds});
        sync.serveSyncPort(links);
        EXPECT_EQ(project.songPosition.load(), c.position) << c.seconds;
        EXPECT_NE(project.positionMarkers.tempo, nullptr) << c.seconds;
        EXPECT_EQ(observer.calls, (Log{"cursors", "positions"}));
    }
    EXPECT_TRUE(service.log.empty()) << "a locate from the service is not announced back";
}

TEST_F(SyncConnectionTest, ALocateFarBeyondTheTimeAxisStaysAtItsEnd) {
    connect();
    // 1e12 seconds is more than SongTime can hold. The time has to be held at the type's maximum
    // before it becomes a tick, as an overflowing conversion could land anywhere.
    service.deliver({sync_request::kLocate, 1e12});
    sync.serveSyncPort(links);
    EXPECT_EQ(project.songPosition.load(),
              timeToTick(project, std::numeric_limits<SongTime>::max()));
}

TEST_F(SyncConnectionTest, WhilePlayingLocateAndStartRequestsLeaveThePlayerAlone) {
    connect();
    startPlayback(project, links, true);
    project.songPosition = 500;
    // Starting has already woken the player, so the count is taken here and compared after the
    // three requests, which a single serve call works through.
    const int wakes = player.wakes;
    service.deliver({sync_request::kLocate, 2.0});
    service.deliver({sync_request::kStart});
    service.deliver({sync_request::kStartRemote});
    sync.serveSyncPort(links);
    EXPECT_EQ(project.songPosition.load(), 500);
    EXPECT_EQ(state(), PlayState::Playing);
    EXPECT_EQ(player.wakes, wakes);
}

TEST_F(SyncConnectionTest, RequestsActByTheirType) {
    struct Case {
        int type;
        PlayState before;
        PlayState after;
        Log told;
    };
    // Unlike a start, a stop that comes from the service is announced back, though only if
    // something was running. An acknowledgement nobody waits for and unknown types such as 6 and
    // -1 change nothing.
    const Case cases[] = {
        {sync_request::kStart, PlayState::Stopped, PlayState::Playing, {}},
        {sync_request::kStartRemote, PlayState::Stopped, PlayState::Playing, {}},
        {sync_request::kStop, PlayState::Playing, PlayState::Stopped, {"stop"}},
        {sync_request::kStopRemote, PlayState::Recording, PlayState::Stopped, {"stop"}},
        {sync_request::kStop, PlayState::Stopped, PlayState::Stopped, {}},
        {sync_request::kStartAcknowledged, PlayState::Stopped, PlayState::Stopped, {}},
        {6, PlayState::Stopped, PlayState::Stopped, {}},
        {-1, PlayState::Playing, PlayState::Playing, {}},
    };
    connect();
    for (const Case& c : cases) {
        // Set directly instead of through the transport, so that no command adds to the log before
        // the request is served.
        project.playState = c.before;
        service.log.clear();
        service.deliver({c.type});
        sync.serveSyncPort(links);
        EXPECT_EQ(state(), c.after) << c.type;
        EXPECT_EQ(service.log, c.told) << c.type;
    }
}

TEST_F(SyncConnectionTest, AQueryIsAnsweredThroughItsReplyAddress) {
    connect();
    // The third field is the reply address; the answer must carry the same 42.
    service.deliver({sync_request::kQuery, 0.0, 42});
    sync.serveSyncPort(links);
    EXPECT_EQ(service.log, Log{"answer 42"});
}

TEST_F(SyncConnectionTest, TheSyncButtonIsRefusedUnlessStopped) {
    // The return value is the state the button should show afterwards, not whether the click
    // succeeded: a refused "on" gives false, a refused "off" gives true.
    for (const PlayState running : {PlayState::Playing, PlayState::Recording}) {
        project.playState = running;
        EXPECT_FALSE(sync.syncButtonChanged(true));
        EXPECT_FALSE(sync.connected());
    }
    project.playState = PlayState::Stopped;
    EXPECT_TRUE(sync.syncButtonChanged(true));

    project.playState = PlayState::Playing;
    EXPECT_TRUE(sync.syncButtonChanged(false));
    EXPECT_TRUE(sync.connected());

    project.playState = PlayState::Stopped;
    EXPECT_FALSE(sync.syncButtonChanged(false));
    EXPECT_EQ(service.log, (Log{"connect", "disconnect"}));
    // Two refusals in the loop and one for switching off while playing.
    EXPECT_EQ(requester.messages(), Log(3, "Cannot change sync status while playback"));
}

TEST_F(SyncConnectionTest, LoadingConnectsAsTheFileSays) {
    ProjectLoadOptions options;
    // Loading reaches the connection through this callback, so the file's flag leads to a real
    // connect or disconnect and not just a changed field.
    options.setSyncConnection = [this](Project&, bool on) { sync.setConnection(on); };
    test::TemporaryFolder folder;

    // Writing the flag by hand only prepares the two files; the connection is not involved until
    // the loads, so the log holds one entry for each.
    project.sync.connected = 1;
    ASSERT_TRUE(saveProject(project, folder / "on.trelvo"));
    project.sync.connected = 0;
    ASSERT_TRUE(saveProject(project, folder / "off.trelvo"));

    ASSERT_TRUE(loadProject(project, folder / "on.trelvo", options));
    EXPECT_TRUE(sync.connected());
    EXPECT_EQ(project.sync.connected, 1);
    ASSERT_TRUE(loadProject(project, folder / "off.trelvo", options));
    EXPECT_FALSE(sync.connected());
    EXPECT_EQ(project.sync.connected, 0);
    EXPECT_EQ(service.log, (Log{"connect", "disconnect"}));
}

// An opened service and a missing one both pass silently; the message is kept for a service that
// is there but offers no interface.
TEST(SyncServiceOpeningTest, OnlyAMissingInterfaceIsReported) {
    ScriptedRequester requester;
    reportSyncServiceOpening(requester, SyncServiceOpening::Opened);
    reportSyncServiceOpening(requester, SyncServiceOpening::Missing);
    reportSyncServiceOpening(requester, SyncServiceOpening::NoInterface);
    EXPECT_EQ(requester.messages(), Log{"Could not obtain a JACK transport client"});
}

}  // namespace
}  // namespace trelvo
