// The 2-D camera: visible areas, bounds and limits, moves, shake, mappings.

#include "media/CameraTransform.h"

#include "platform/RenderDevice.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// The application, interface and main-menu cameras: 768 units high, centred
// on the virtual screen.
void SetUpAppCamera(CCameraTransform& cam, float viewportW, float viewportH) {
    // Bounds and the height limit go in before Setup. Cases that need other bounds call SetBounds
    // again afterwards.
    cam.SetBounds(g_rcVirtualScreen, true, CAMLIMIT_HEIGHT, 768, 768);
    cam.StopMove();
    // The position (683, 384) is half of 1366 by 768, and the final 1 is the zoom.
    cam.Setup(0, 0, viewportW, viewportH, 768, 683, 384, 1);
}

// One row of the scenario table: setup prepares a new camera, Update then runs the given number of
// frames with dt seconds each, and check inspects the result. The name is passed to check so that
// a failure tells which row it came from.
struct CameraCase {
    const char* name;
    std::function<void(CCameraTransform&)> setup;
    int frames;
    float dt;
    std::function<void(const CCameraTransform&, const std::string&)> check;
};

// Compares the left, top, width and height of the visible area in world units. The tolerance
// absorbs float rounding.
void ExpectVisible(const CCameraTransform& c, float x, float y, float w, float h, const std::string& name) {
    EXPECT_NEAR(c.fVisibleX, x, 0.01f) << name;
    EXPECT_NEAR(c.fVisibleY, y, 0.01f) << name;
    EXPECT_NEAR(c.fVisibleW, w, 0.01f) << name;
    EXPECT_NEAR(c.fVisibleH, h, 0.01f) << name;
}

TEST(CameraTransform, BehavesAsEachScenarioExpects) {
    // Where nothing pushes the view, its left edge is the centre minus half the width. The 4:3 row
    // shows 1024 units around 683, so it starts at 683 - 512 = 171.
    const CameraCase cases[] = {
        {"wide viewport shows the whole virtual screen", [](CCameraTransform& c) { SetUpAppCamera(c, 1366, 768); },
         1, 0.016f,
         [](const CCameraTransform& c, const std::string& n) { ExpectVisible(c, 0, 0, 1366, 768, n); }},
        {"4:3 viewport shows the centre 1024 units",
         [](CCameraTransform& c) { SetUpAppCamera(c, 1024, 768); }, 1, 0.016f,
         [](const CCameraTransform& c, const std::string& n) { ExpectVisible(c, 171, 0, 1024, 768, n); }},
        {"height limit scales a tall viewport to 768 units",
         [](CCameraTransform& c) { SetUpAppCamera(c, 1000, 1000); }, 1, 0.016f,
         [](const CCameraTransform& c, const std::string& n) {
             // A square viewport shows as many units across as down, so the 768 high view is also
             // 768 wide and reaches 384 to each side of 683.
             ExpectVisible(c, 683 - 384, 0, 768, 768, n);
         }},
        {"bounds narrower than the view shrink both axes to the bounds width",
         [](CCameraTransform& c) {
             // The viewport would show 1024 units, but the bounds are only 500 wide.
             c.SetBounds(0, 0, 500, 768, true, CAMLIMIT_NONE, 0, 0);
             c.Setup(0, 0, 1024, 768, 768, 250, 384, 1);
         },
         1, 0.016f,
         [](const CCameraTransform& c, const std::string& n) {
             // The 4:3 shape is kept: 500 * 768 / 1024 = 375 units high. Half of that, 187.5, is
             // taken from the centre at 384 to get the top.
             ExpectVisible(c, 0, 384 - 187.5f, 500, 375, n);
         }},
        {"visible area is pushed back inside the bounds",
         [](CCameraTransform& c) {
             c.SetBounds(0, 0, 2000, 768, true, CAMLIMIT_NONE, 0, 0);
             // Centred on 100, a 1024 wide view would start at 100 - 512 = -412, left of the
             // bounds.
             c.Setup(0, 0, 1024, 768, 768, 100, 384, 1);
         },
         1, 0.016f,
         [](const CCameraTransform& c, const std::string& n) {
             ExpectVisible(c, 0, 0, 1024, 768, n);
             // The push moves the camera position as well as the visible area: left edge 0 plus
             // half of 1024.
             EXPECT_NEAR(c.fPosX, 512, 0.01f) << n;
         }},
        {"zero-width bounds are stored but stay off",
         [](CCameraTransform& c) {
             // The flag asks for bounds, yet a width of 0 keeps them off while the other numbers
             // are still stored.
             c.SetBounds(10, 20, 0, 300, true, CAMLIMIT_NONE, 0, 0);
             c.Setup(0, 0, 800, 600, 600, -1000, 300, 1);
         },
         1, 0.016f,
         [](const CCameraTransform& c, const std::string& n) {
             EXPECT_FALSE(c.bBoundsOn) << n;
             EXPECT_EQ(c.fBoundsX, 10) << n;
             EXPECT_EQ(c.fBoundsH, 300) << n;
             // The view is 800 wide, so its left edge is -1000 - 400 = -1400. With bounds off
             // nothing pulls it back towards x = 10.
             EXPECT_NEAR(c.fVisibleX, -1400, 0.01f) << n;
         }},
        {"shake of 3 decaying by 8 per second is over after 0.375 s",
         [](CCameraTransform& c) {
             SetUpAppCamera(c, 1366, 768);
             // Switches off the bounds that SetUpAppCamera turned on, so this row shakes without
             // them. The next row keeps them.
             c.SetBounds(0, 0, 0, 0, false, CAMLIMIT_NONE, 0, 0);
             // Each frame takes 8 * 0.125 = 1 off the amplitude, so three frames go 3, 2, 1, 0.
             c.Shake(3, 8);
         },
         3, 0.125f,
         [](const CCameraTransform& c, const std::string& n) { EXPECT_EQ(c.fShakeAmplitude, 0.0f) << n; }},
        {"shake still runs before 0.375 s",
         [](CCameraTransform& c) {
             SetUpAppCamera(c, 1366, 768);
             // Same decay as above but one frame fewer, which leaves 3 - 2 = 1.
             c.Shake(3, 8);
         },
         2, 0.125f,
         [](const CCameraTransform& c, const std::string& n) { EXPECT_NEAR(c.fShakeAmplitude, 1.0f, 1e-5f) << n; }},
        {"spring reaches its target",
         [](CCameraTransform& c) {
             c.Setup(0, 0, 800, 600, 600, 0, 0, 1);
             c.StartSpringMove(8, 4);
             const plat::Vector2 t{300, -200};
             // t ends with this lambda, before the first Update, so the coordinates have to be
             // read during this call. The 600 frames of 0.02 s then give the spring 12 seconds to
             // arrive.
             c.SetTarget(&t, 1);
         },
         600, 0.02f,
         [](const CCameraTransform& c, const std::string& n) {
             EXPECT_NEAR(c.fPosX, 300, 1.0f) << n;
             EXPECT_NEAR(c.fPosY, -200, 1.0f) << n;
         }},
        {"spring already on its target stays there without NaN",
         [](CCameraTransform& c) {
             c.Setup(0, 0, 800, 600, 600, 40, 50, 1);
             // No SetTarget follows, so the distance left to travel is zero, a value that would
             // turn into NaN if it were used as a divisor.
             c.StartSpringMove(8, 4);
         },
         3, 0.02f,
         [](const CCameraTransform& c, const std::string& n) {
             // Compared exactly, because a spring at rest must not drift at all.
             EXPECT_EQ(c.fPosX, 40) << n;
             EXPECT_EQ(c.fPosY, 50) << n;
             EXPECT_EQ(c.fPosZoom, 1) << n;
             EXPECT_FALSE(std::isnan(c.mView(0, 0))) << n;
         }},
        {"drag released beyond the left soft limit springs back inside",
         [](CCameraTransform& c) {
             c.SetBounds(0, 0, 3000, 768, true, CAMLIMIT_HEIGHT, 768, 768);
             // 530 lies 32 units short of the soft limit at 562, yet beyond the hard stop at 512,
             // half the view width.
             c.Setup(0, 0, 1024, 768, 768, 530, 384, 1);
             c.StartDragMove(50, 0, 4, 20, 1, 3);
         },
         90, 1.0f / 30,
         [](const CCameraTransform& c, const std::string& n) {
             // the soft limit is bounds x + half width + margin = 562
             EXPECT_GT(c.fPosX, 555) << n;
             // The window around 562 leaves room for a spring that has not fully settled, but
             // excludes the starting point 530 and a large overshoot. The 90 frames of 1/30 s last
             // 3 seconds.
             EXPECT_LT(c.fPosX, 600) << n;
         }},
        {"drag with a zero frame time keeps the position finite",
         [](CCameraTransform& c) {
             c.SetBounds(0, 0, 3000, 768, true, CAMLIMIT_HEIGHT, 768, 768);
             c.Setup(0, 0, 1024, 768, 768, 1000, 384, 1);
             c.StartDragMove(50, 0, 4, 20, 1, 3);
             // Drag velocity is distance over frame time, so 25 units in 0 seconds must not reach
             // the position as an infinite value. The table loop then adds a second zero-time
             // update with the drag released.
             c.Update(0.0f, true, 25, 0, 0);
         },
         1, 0.0f,
         [](const CCameraTransform& c, const std::string& n) {
             EXPECT_TRUE(std::isfinite(c.fPosX)) << n;
             EXPECT_EQ(c.fPosX, 1000) << n;
         }},
    };
    // Each row gets its own camera, so bounds, shake and moves cannot leak from one row into the
    // next.
    for (const CameraCase& tc : cases) {
        CCameraTransform cam;
        tc.setup(cam);
        // The false argument means that no drag is held, so a drag started in setup counts as
        // released here.
        for (int i = 0; i < tc.frames; ++i) cam.Update(tc.dt, false, 0, 0, 0);
        tc.check(cam, tc.name);
    }
}

TEST(CameraTransform, DragVelocityPointingOutInsideTheMarginIsCutByTheOvershoot) {
    CCameraTransform cam;
    cam.SetBounds(0, 0, 3000, 768, true, CAMLIMIT_HEIGHT, 768, 768);
    // The soft limit is 0 + 512 + 50 = 562, and 562 - 537 = 25.
    cam.Setup(0, 0, 1024, 768, 768, 537, 384, 1); // 25 units into the 50-unit margin
    cam.StartDragMove(50, 0, 4, 20, 1, 3);
    cam.Update(0.1f, true, -10, 0, 0); // velocity -100, cut by half
    // -10 units in 0.1 s is -100 per second. Being 25 into a margin of 50 halves it to -50, and
    // 0.1 s at that speed moves the camera 5 units, from 537 to 532.
    EXPECT_NEAR(cam.fVelX, -50, 1e-3f);
    EXPECT_NEAR(cam.fPosX, 532, 1e-3f);
    EXPECT_FALSE(cam.Update(0.1f, true, -10, 0, 0)); // still moving
}

TEST(CameraTransform, NoMoveAlwaysReportsSettled) {
    CCameraTransform cam;
    cam.Setup(0, 0, 640, 480, 480, 0, 0, 1);
    const plat::Vector2 far{5000, 5000};
    // The second argument is the target zoom. With no move started, the next Update jumps straight
    // to both position and zoom.
    cam.SetTarget(&far, 2);
    EXPECT_TRUE(cam.Update(0.016f, false, 0, 0, 0));
    EXPECT_EQ(cam.fPosX, 5000);
    EXPECT_EQ(cam.fPosZoom, 2);
    // the extents of an update come from the zoom the camera had when it began
    EXPECT_NEAR(cam.fVisibleW, 640, 1e-3f);
    // The second update begins with zoom 2, so the visible width drops to 640 / 2 = 320.
    EXPECT_TRUE(cam.Update(0.016f, false, 0, 0, 0));
    EXPECT_NEAR(cam.fVisibleW, 320, 1e-3f);
}

TEST(CameraTransform, MappingsAgreeWithTheViewMatrixAndInvertEachOther) {
    CCameraTransform cam;
    // 600 dots show 300 units, so the scale is 2 dots per unit. The visible area is 400 by 300
    // units around (1000, 2000), x from 800 to 1200, which puts the third point below half a unit
    // past the right edge.
    cam.Setup(100, 50, 800, 600, 300, 1000, 2000, 1);
    cam.Update(0.016f, false, 0, 0, 0);
    const plat::Vector2 points[] = {{1000, 2000}, {900, 1900}, {1200.5f, 2149.25f}};
    for (const auto& p : points) {
        plat::Vector2 s, back;
        cam.WorldToScreen(&s, p.x, p.y);
        const plat::Vector2 viaMatrix = plat::Vec2TransformCoord(p, cam.mView);
        EXPECT_NEAR(s.x, viaMatrix.x, 1e-2f);
        EXPECT_NEAR(s.y, viaMatrix.y, 1e-2f);
        // Going back must give the starting point, which ties the two mappings together as
        // inverses.
        cam.ScreenToWorld(&back, s.x, s.y);
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    plat::Vector2 size;
    cam.WorldToScreenSize(&size, 100, 100); // 300 world units over 600 dots
    EXPECT_NEAR(size.x, 200, 1e-3f);
    EXPECT_NEAR(size.y, 200, 1e-3f);
    // Sizes are only scaled, by 2 one way and by half the other. The viewport offset and camera
    // position play no part.
    cam.ScreenToWorldSize(&size, 200, 200);
    EXPECT_NEAR(size.x, 100, 1e-3f);

    // The same screen point seen by a second camera over the whole screen.
    CCameraTransform app;
    // This camera shows 1366 by 768 units on as many dots from the corner (0, 0), so its world
    // units coincide with screen dots and WorldToCamera should match WorldToScreen.
    SetUpAppCamera(app, 1366, 768);
    app.Update(0.016f, false, 0, 0, 0);
    plat::Vector2 s, other;
    cam.WorldToScreen(&s, 1000, 2000);
    cam.WorldToCamera(&other, 1000, 2000, &app);
    EXPECT_NEAR(other.x, s.x, 1e-2f);
    EXPECT_NEAR(other.y, s.y, 1e-2f);
}

TEST(CameraTransform, SetViewCameraPutsTheMatrixOnTheDeviceAndRefusesNulls) {
    TempFolder user;
    HeadlessRenderer screen(64, 64);
    // Stops the test here if the renderer did not start, before its device is used.
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    CCameraTransform cam;
    cam.Setup(0, 0, 64, 64, 32, 16, 16, 1);
    cam.Update(0.016f, false, 0, 0, 0);
    SetViewCamera(&screen.Device(), &cam);
    EXPECT_EQ(GetViewCamera(), &cam);
    EXPECT_TRUE(screen.Device().GetTransform(plat::TransformKind::View) == cam.mView);

    CCameraTransform other;
    // Either null leaves the call without effect, so cam remains the current view camera and other
    // never replaces it.
    SetViewCamera(nullptr, &other);
    SetViewCamera(&screen.Device(), nullptr);
    EXPECT_EQ(GetViewCamera(), &cam);
}

} // namespace
