// Off-screen frames (no display needed): what a screenshot shows at chosen pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "platform/core/Alert.h"
#include "platform/core/LabelFit.h"
#include "platform/core/LabelNode.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/FontMeasurer.h"
#include "platform/sdl/Fonts.h"
#include "PictureFiles.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Opaque pure blue. The tests read a blue channel above 200 as the background showing through,
// meaning nothing was drawn at that point; the red, green, yellow and black used below have little
// or no blue.
constexpr Color kBackground = Color::rgba(0, 0, 1, 1);

// Three channels of one pixel with alpha dropped, as ints so that sums such as r + g + b cannot
// wrap.
struct Pixel {
    int r = 0, g = 0, b = 0;
};

// Each test adds nodes to scene_, calls shoot() to render view_ into the PNG at file_ and decode
// it into image_, then reads the result through at() and whitish(). shoot() must run before any
// read, and again after every change that a read should see.
class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Sprites such as JetonRouge are looked up in this folder. The broken-pictures test points
        // it elsewhere and sets it back to this same value.
        Resources::setAssetsFolder(XALVOR_ASSETS_DIR);
        // The process id in the name keeps test processes running side by side from writing over
        // one another's PNG.
        file_ = (fs::temp_directory_path() / ("xalvor-shot-" + std::to_string(::getpid()) + ".png")).string();
        scene_ = std::make_shared<Scene>(Size{200, 300});
        scene_->setBackgroundColor(kBackground);
        // The scene is shared, so nodes added to scene_ after this call still show at the next
        // shoot().
        view_.presentScene(scene_);
    }
    void TearDown() override { std::remove(file_.c_str()); }

    // Renders the view and decodes the PNG.
    void shoot() {
        std::string error;
        ASSERT_TRUE(sdl::renderViewToPng(view_, file_, error)) << error;
        image_ = sdl::decodeImageFile(file_);
        ASSERT_TRUE(image_);
        // at() indexes the image with scene coordinates directly, so the frame must be exactly one
        // pixel per point.
        ASSERT_EQ(image_->width, 200);
        ASSERT_EQ(image_->height, 300);
    }
    // The pixel at a scene point (y up).
    Pixel at(double x, double y) const {
        // Scene y grows upward and image rows grow downward. Coordinates are truncated: y = 0
        // reads row 299, y = 299.5 reads row 0, x = 65.9 reads column 65. There is no bounds
        // check, so callers keep x in 0..199 and y in 0..299.
        const int px = static_cast<int>(x), py = image_->height - 1 - static_cast<int>(y);
        const auto* p = &image_->rgba[(static_cast<std::size_t>(py) * image_->width + px) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels in a scene rectangle brighter than mid-grey on all three channels.
    int whitish(double x0, double y0, double x1, double y1) const {
        int n = 0;
        for (double y = y0; y < y1; ++y)
            for (double x = x0; x < x1; ++x) {
                Pixel p = at(x, y);
                // All three channels must pass, so red, green, yellow and blue areas never count;
                // only white text and strokes do.
                n += p.r > 128 && p.g > 128 && p.b > 128;
            }
        return n;
    }
    // The position is the square's centre. For example, square(50, 50, 40) covers 30..70 on both
    // axes. The node is returned so a test can change it afterwards.
    SpriteNodePtr square(double x, double y, double side, Color c, double z) {
        auto s = SpriteNode::createEmpty({side, side}, c);
        s->setPosition(x, y);
        s->setZPosition(z);
        scene_->addChild(s);
        return s;
    }

    View view_{Size{200, 300}};
    std::shared_ptr<Scene> scene_;
    std::shared_ptr<Image> image_;
    std::string file_;
};

TEST_F(Screenshot, HigherZDrawsOnTopWhateverTheInsertionOrder) {
    // Green covers 40..80 and red covers 30..70. At (65, 65) both overlap and green must win on z,
    // while (35, 35) lies only in red.
    square(60, 60, 40, Color::green(), 2);  // inserted first, drawn last
    square(50, 50, 40, Color::red(), 1);
    // At x = 155 both equal-z squares overlap (130..170 and 140..180), so green, added later, must
    // show.
    square(150, 60, 40, Color::red(), 3);  // equal z: the later one is on top
    square(160, 60, 40, Color::green(), 3);
    shoot();
    Pixel overlap = at(65, 65), redOnly = at(35, 35), back = at(10, 290);
    EXPECT_GT(overlap.g, 200);
    EXPECT_LT(overlap.r, 50);
    EXPECT_GT(redOnly.r, 200);
    EXPECT_GT(back.b, 200);
    EXPECT_GT(at(155, 60).g, 200);
}

TEST_F(Screenshot, EvenOddRingIsAWindowAndStrokeIsDrawn) {
    square(140, 140, 30, Color::red(), 0);  // under the shape, seen through its window
    Path p;
    p.moveTo(100, 100);
    p.lineTo(100, 180);
    p.lineTo(180, 180);
    p.lineTo(180, 100);
    p.closeSubpath();
    // This is the point at angle 0 on the radius-20 circle, where the first arc starts. Starting
    // the subpath there leaves no extra segment inside the hole.
    p.moveTo(160, 140);
    p.addArc(140, 140, 20, 0, M_PI, true);
    p.addArc(140, 140, 20, M_PI, 0, true);
    auto shape = ShapeNode::create(p);
    shape->setFillColor(Color::black());
    shape->setStrokeColor(Color::white());
    shape->setLineWidth(4);
    shape->setZPosition(1);
    scene_->addChild(shape);
    shoot();
    // Under even-odd filling the circle is a hole, so the red square at 125..155 beneath the shape
    // shows at its centre.
    EXPECT_GT(at(140, 140).r, 200) << "the ring's inside shows what lies below";
    Pixel panel = at(108, 108);
    EXPECT_LT(panel.r + panel.g + panel.b, 30);
    // The 4-point stroke on the left edge x = 100 spans about 98..102. The sampled strip has 4 ×
    // 20 = 80 pixels.
    EXPECT_GT(whitish(98, 130, 102, 150), 10) << "the outline is stroked";
    EXPECT_GT(at(60, 140).b, 200) << "outside the shape";

    // Changing the fill redraws it.
    shape->setFillColor(Color::yellow());
    shoot();
    EXPECT_GT(at(108, 108).g, 200);
}

TEST_F(Screenshot, LabelsAreDrawnOnTheirBaselineAndSizeZeroDrawsNothing) {
    auto label = LabelNode::create("Copperplate-Bold");
    label->setText("Wwww");
    label->setFontSize(30);
    label->setPosition(100, 200);
    scene_->addChild(label);
    auto empty = LabelNode::create("AvenirNextCondensed-HeavyItalic");
    empty->setText("Wwww");
    empty->setFontSize(0);
    empty->setPosition(100, 100);
    scene_->addChild(empty);
    shoot();
    // The label is not left-aligned yet, so its ink spreads on both sides of x = 100 and rises
    // from y = 200 toward 232. "Wwww" has no descender.
    EXPECT_GT(whitish(40, 200, 160, 232), 100) << "text stands above its baseline";
    EXPECT_EQ(whitish(0, 170, 200, 197), 0) << "nothing hangs below the baseline";
    EXPECT_EQ(whitish(0, 80, 200, 130), 0) << "a label of size 0 draws nothing";

    label->setHorizontalAlignment(LabelNode::HorizontalAlignment::Left);
    shoot();
    // Once left-aligned, nothing may lie left of the anchor, allowing two points of antialiasing.
    EXPECT_EQ(whitish(40, 200, 98, 232), 0) << "left-aligned text starts at its position";
    EXPECT_GT(whitish(102, 200, 200, 232), 100);
}

// The columns and rows (scene points) that hold text-white pixels: {left, right, bottom, top}.
struct Ink {
    // 1 << 20 and -1 lie outside any frame coordinate, so with no ink right < left and top <
    // bottom. ratio() is width over height: for example, ink 91 wide and 10 tall gives 9.1.
    int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
    double ratio() const { return double(right - left + 1) / (top - bottom + 1); }
};

TEST_F(Screenshot, ALabelThatWouldCrossTheEdgeIsDrawnSmallerWholeAndInside) {
    auto label = LabelNode::create("Copperplate-Bold");
    label->setText("GIOCATORE 2");
    label->setHorizontalAlignment(LabelNode::HorizontalAlignment::Left);
    label->setPosition(100, 150);
    scene_->addChild(label);
    // Each call shoots afresh, so every font size is measured on its own frame, in scene
    // coordinates with y up.
    auto ink = [&] {
        shoot();
        Ink k;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 200; ++x) {
                const Pixel p = at(x, y);
                if (p.r > 128 && p.g > 128 && p.b > 128) {
                    k.left = std::min(k.left, x), k.right = std::max(k.right, x);
                    k.bottom = std::min(k.bottom, y), k.top = std::max(k.top, y);
                }
            }
        return k;
    };
    label->setFontSize(12);  // about 90 points wide: fits
    const Ink fits = ink();
    // At size 30 the text would end near x = 330, past the 200-wide view. The checks want it
    // shrunk to fit from the anchor to the edge, keeping its width-to-height ratio within 10%, so
    // it is neither squeezed nor cropped.
    label->setFontSize(30);  // about 230 points wide from x = 100
    const Ink fitted = ink();
    ASSERT_GE(fits.right, 0);
    ASSERT_GE(fitted.right, 0);
    EXPECT_GE(fitted.left, 100) << "it starts at its anchor";
    EXPECT_GT(fitted.right, 185) << "and reaches the edge";
    EXPECT_NEAR(fitted.ratio(), fits.ratio(), 0.1 * fits.ratio()) << "the whole text shows, in its proportions";
    EXPECT_LT(fitted.top - fitted.bottom, 20) << "drawn smaller than 30 points";
}

TEST_F(Screenshot, PicturesAreDrawnAtTheirScaleAndAlpha) {
    // Names are given with and without the .png extension; both must load.
    auto token = SpriteNode::create("JetonRouge.png");
    ASSERT_GT(token->size().width, 0);
    token->setPosition(100, 150);
    token->setScale(2);
    scene_->addChild(token);
    auto faded = SpriteNode::create("JetonJaune");
    faded->setPosition(30, 30);
    faded->setAlpha(0);
    scene_->addChild(faded);
    shoot();
    Pixel centre = at(100, 150);
    EXPECT_GT(centre.r, 180);
    EXPECT_LT(centre.b, 100);
    // At 0.38 of the doubled height above the centre the token still shows. Two points past half
    // the doubled height, the background shows, so the token was scaled by two and no more.
    EXPECT_GT(at(100, 150 + 0.38 * 2 * token->size().height).r, 150) << "scaled up twice";
    EXPECT_GT(at(100, 150 + 0.5 * 2 * token->size().height + 2).b, 200) << "and no larger";
    EXPECT_GT(at(30, 30).b, 200) << "alpha 0 draws nothing";
}

// From the second frame on, a picture drawn at an unchanged other size uses a kept copy
// at that size: it must land on the same pixels.
TEST_F(Screenshot, AScaledPictureLooksTheSameOnLaterFrames) {
    auto token = SpriteNode::create("JetonJaune");
    token->setPosition(77.3, 140.6);
    token->setScale(2.37);
    scene_->addChild(token);
    // One canvas draws three frames in a row, so the first builds any kept scaled copy and the
    // later ones reuse it. The odd position and scale put the token off the pixel grid, where a
    // different result between the two paths would show.
    sdl::OffscreenCanvas canvas(200, 300);
    ASSERT_TRUE(canvas.ok());
    std::string error;
    std::shared_ptr<Image> frames[3];
    for (auto& frame : frames) {
        canvas.draw(view_);
        ASSERT_TRUE(canvas.savePng(file_, error)) << error;
        frame = sdl::decodeImageFile(file_);
        ASSERT_TRUE(frame);
    }
    int differing = 0;
    // These are channel values, not pixels: 200 × 300 × 4 = 240000. A value counts only when it
    // moves by more than 40, and fewer than 60 may.
    for (std::size_t i = 0; i < frames[0]->rgba.size(); ++i)
        differing += std::abs(frames[0]->rgba[i] - frames[2]->rgba[i]) > 40;
    EXPECT_LT(differing, 60) << "of " << frames[0]->rgba.size() << " channel values";
}

TEST_F(Screenshot, MissingOrBrokenPicturesAreReportedOnceEachAndDrawNothing) {
    const fs::path dir = fs::temp_directory_path() / ("xalvor-assets-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The 64 × 64 picture is cut at half its bytes for Cut.jpg. For Short.jpg its header is
    // relabelled 640 × 640 while its data stays 64 × 64.
    const std::string jpeg = testpictures::jpeg(64, 64, JCS_RGB, {10, 200, 30});
    // A JPEG frame header of 30000 x 100 after a short APP0 to step over.
    const std::string wide("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xC0\0\x0B\x08\0\x64\x75\x30\x01\x01\x11\0", 21);
    const struct {
        const char* file;
        std::string bytes;
        const char* line;  // what the one line about it says after its name
    } cases[] = {
        {"Broken.png", testpictures::pngHeader(10, 10) + "not a picture at all", "the picture does not decode"},
        // Headers of pictures too large to decode: each would take gigabytes before a pixel.
        {"Huge.png", testpictures::pngHeader(16000, 16000) + std::string(4096, '\0'), "16000x16000 pixels"},
        {"Wide.jpg", wide, "30000x100 pixels"},
        {"Cut.jpg", jpeg.substr(0, jpeg.size() / 2), "the file ends before its last row"},
        {"Short.jpg", testpictures::withJpegSize(jpeg, 640, 640), "its data ends before its last row"},
        {"Empty.png", testpictures::pngHeader(0, 0) + std::string(64, '\0'), "0x0 pixels"},
    };
    for (const auto& c : cases) std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
    Resources::setAssetsFolder(dir.string());
    // Capture starts before the sprites are created, so a report made at creation or at drawing is
    // caught either way.
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        // The stem drops the extension, so each picture is asked for by its bare name.
        auto picture = SpriteNode::create(fs::path(c.file).stem().string());
        picture->setSize({50, 50});
        picture->setPosition(100, 150);
        scene_->addChild(picture);
    }
    auto missing = SpriteNode::create("NoSuchPicture.png");
    missing->setSize({50, 50});
    missing->setPosition(100, 150);
    scene_->addChild(missing);
    shoot();
    // The second frame shows whether a failed picture is reported again on every draw.
    shoot();
    const std::string err = testing::internal::GetCapturedStderr();
    // The real assets folder is restored and the temporary one removed before any expectation is
    // checked.
    Resources::setAssetsFolder(XALVOR_ASSETS_DIR);
    fs::remove_all(dir);
    EXPECT_NE(err.find("NoSuchPicture"), std::string::npos) << err;
    // One line of the game's own for each, none from the decoders.
    for (const auto& c : cases) {
        // For example: Huge.png": 16000x16000 pixels.
        const std::string line = std::string(c.file) + "\": " + c.line;
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
        // find equal to rfind means the file name appears exactly once in all the output, across
        // both frames.
        EXPECT_EQ(err.find(c.file), err.rfind(c.file)) << err;
    }
    // Six cases plus NoSuchPicture make seven lines, so no decoder added a line of its own.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), std::size(cases) + 1) << err;
    EXPECT_EQ(err.find("libpng"), std::string::npos) << err;
    // All seven pictures are 50 × 50 at the same point; the background must still show at their
    // centre.
    EXPECT_GT(at(100, 150).b, 200) << "nothing drawn in their place";
}

TEST_F(Screenshot, NodesWithNonFiniteValuesDrawNothing) {
    const double nan = std::nan("");
    // A NaN position, an infinite scale, a NaN path point with an arc of radius 1e300, and a NaN
    // font size. The pixels read are where the second square and the path would otherwise fill.
    auto lost = square(nan, 50, 40, Color::red(), 1);
    auto huge = square(100, 150, 40, Color::red(), 1);
    huge->setScale(std::numeric_limits<double>::infinity());
    Path p;
    p.moveTo(10, 10);
    p.lineTo(nan, 80);
    p.addArc(50, 50, 1e300, 0, M_PI, true);
    auto shape = ShapeNode::create(p);
    shape->setFillColor(Color::red());
    scene_->addChild(shape);
    auto label = LabelNode::create("Copperplate-Bold");
    label->setText("Nan");
    label->setFontSize(nan);
    scene_->addChild(label);
    shoot();
    EXPECT_GT(at(100, 150).b, 200);
    EXPECT_GT(at(30, 30).b, 200);
}

// Shapes that reach absurdly far are left out before they reach the rasteriser (which would
// take minutes over them); a large but sensible one still covers the view.
TEST_F(Screenshot, AbsurdlyLargeShapesAreLeftOutAndSensibleLargeOnesDrawn) {
    struct Case {
        const char* name;
        double radius, farX, lineWidth;
        bool drawn;
    };
    // A radius of 600 around (100, 150) covers the whole 200 × 300 view, so the centre is red. In
    // the other cases the radius, the first point or the pen is beyond any sensible size, and the
    // centre must stay background.
    const Case cases[] = {
        {"sensibleCircleTwiceTheView", 600, 100, 1, true},
        {"arcRadius1e9", 1e9, 100, 1, false},
        {"pointFarAway", 20, 1e12, 1, false},
        {"penWiderThanAnything", 20, 100, 1e12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        p.moveTo(c.farX, 150);
        p.addArc(100, 150, c.radius, 0, 2 * M_PI, false);
        p.closeSubpath();
        auto shape = ShapeNode::create(p);
        shape->setFillColor(Color::red());
        shape->setLineWidth(c.lineWidth);
        scene_->addChild(shape);
        shoot();
        EXPECT_EQ(at(100, 150).r > 200, c.drawn);
        // Each case is removed so the next one starts from the bare scene.
        shape->removeFromParent();
    }
}

TEST_F(Screenshot, DoorsOpenFromTheMiddleOntoTheNewScene) {
    auto next = std::make_shared<Scene>(Size{200, 300});
    next->setBackgroundColor(Color::green());
    view_.presentScene(next, Transition::doorsOpen(2));
    // The doors take 2, so 1.0 is half-way. Old blue shows at both sides and new green in the
    // middle.
    view_.frame(1.0);  // half-way
    shoot();
    EXPECT_GT(at(100, 150).g, 200) << "the new scene shows between the doors";
    EXPECT_GT(at(10, 150).b, 200) << "the old scene's left door";
    EXPECT_GT(at(190, 150).b, 200) << "the old scene's right door";

    auto back = std::make_shared<Scene>(Size{200, 300});
    back->setBackgroundColor(Color::red());
    // This brings the opening past its 2 (1.0 + 1.5), so green is the scene the closing doors
    // cover.
    view_.frame(1.5);
    view_.presentScene(back, Transition::doorsClose(2));
    view_.frame(0.5);  // a quarter closed
    shoot();
    EXPECT_GT(at(100, 150).g, 200) << "the old scene still shows in the middle";
    EXPECT_GT(at(10, 150).r, 200) << "the new scene's doors come in from the sides";
}

// A landscape window around the portrait view: the whole view in the middle, bars in the
// background colour at the sides, the alert's dimming on the view only.
TEST_F(Screenshot, AWideWindowShowsTheWholeViewBetweenBars) {
    square(100, 150, 40, Color::red(), 1);  // the view's centre
    square(5, 295, 10, Color::green(), 1);  // its top-left corner
    view_.presentAlert({"Quit", "", {"No", "Yes"}, nullptr});
    // At one pixel per point, the 200 × 300 view fills the full height with 200-wide bars on each
    // side.
    sdl::OffscreenCanvas canvas(600, 300);  // the 200 x 300 view fits at x 200..400
    ASSERT_TRUE(canvas.ok());
    canvas.drawFitted(view_);
    std::string error;
    ASSERT_TRUE(canvas.savePng(file_, error)) << error;
    image_ = sdl::decodeImageFile(file_);
    ASSERT_TRUE(image_);
    // Rows are read as stored, from the top, because this image is not the 200 × 300 frame that
    // at() assumes.
    auto pixel = [&](int x, int yDown) {
        const auto* p = &image_->rgba[(static_cast<std::size_t>(yDown) * image_->width + x) * 4];
        return Pixel{p[0], p[1], p[2]};
    };
    EXPECT_GT(pixel(300, 150).r, 80) << "the view's centre is the window's";
    // The green corner square spans 0..10 in view points, so window pixel (203, 3) lies inside it.
    EXPECT_GT(pixel(203, 3).g, 80) << "the view's corner is at the bar's edge";
    EXPECT_EQ(pixel(100, 150).b, 255) << "left bar, undimmed background";
    EXPECT_EQ(pixel(500, 150).b, 255) << "right bar";
    EXPECT_LT(pixel(250, 280).b, 200) << "the view is dimmed by the alert";
}

TEST_F(Screenshot, AnOpenAlertIsDrawnOverTheScene) {
    view_.presentAlert({"Quit", "Really leave the game?", {"No", "Yes"}, nullptr});
    shoot();
    const AlertLayout l = layoutAlert(*view_.alert(), {200, 300});
    // The box's origin is its lower-left corner with y up, so this point is 6 points in from its
    // top-left corner.
    const Point inside{l.box.origin.x + 6, l.box.origin.y + l.box.size.height - 6};
    Pixel box = at(inside.x, inside.y);
    EXPECT_GT(box.r, 200);
    EXPECT_GT(box.g, 200);
    Pixel dimmed = at(5, 5);
    EXPECT_LT(dimmed.b, 200) << "the scene behind is dimmed";
    // Dimmed but not darkened to black: the blue lies between 80 and 200.
    EXPECT_GT(dimmed.b, 80);
}

TEST(Fonts, TheGameFontNamesMapToInstalledFonts) {
    for (const char* name : {"Copperplate-Bold", "AvenirNextCondensed-HeavyItalic", "AvenirNextCondensed-BoldItalic"}) {
        const auto face = sdl::fontFaceFor(name);
        EXPECT_TRUE(fs::exists(face.file)) << name;
    }
    // The status-line face is flagged to draw lower-case letters as small capitals.
    EXPECT_TRUE(sdl::fontFaceFor("Copperplate-Bold").smallCaps);
}

// The leaderboard of ten 64-byte aliases as the window draws it, at one and at two pixels a
// point: every dark (text) pixel lies in a line the layout gave, all inside the box, none on
// the title's line from the list, none over the button.
TEST(AlertScreenshot, TheTextOfALongLeaderboardStaysInItsLines) {
    struct Measured {
        // layoutAlert and the drawer measure text with the SDL fonts while this object lives. The
        // destructor clears the measurer even when an ASSERT leaves the test early.
        Measured() { setTextMeasurer(std::make_shared<sdl::FontMeasurer>()); }
        ~Measured() { setTextMeasurer(nullptr); }
    } measured;
    std::string message;
    std::vector<TextSpan> names;
    for (int i = 1; i <= 10; ++i) {
        if (i > 1) message += '\n';
        message += std::to_string(i) + ". ";
        // Each span marks the alias's byte offset and its 64 bytes (62 W plus "ab"). In the first
        // line the alias starts at offset 3, after "1. ".
        names.push_back({message.size(), 64});
        message += std::string(62, 'W') + "ab " + std::to_string(100 - i);
    }
    const Size size{320, 480};
    View view(size);
    auto scene = std::make_shared<Scene>(size);
    scene->setBackgroundColor(Color::white());
    view.presentScene(scene);
    view.presentAlert({"Leaderboard", message, {"OK"}, nullptr, names});
    const AlertLayout l = layoutAlert(*view.alert(), size);
    // Ten lines means each long alias stayed on the line of its own entry.
    ASSERT_EQ(l.messageLines.size(), 10u);
    std::vector<Rect> lines;
    for (const auto* part : {&l.titleLines, &l.messageLines})
        for (const AlertLine& line : *part) lines.push_back(line.frame);
    const std::string file = (fs::temp_directory_path() / ("xalvor-alert-" + std::to_string(::getpid()) + ".png")).string();
    // At scale 2 the frame is 640 × 960 pixels for the same 320 × 480 points.
    for (int scale : {1, 2}) {
        std::string error;
        ASSERT_TRUE(sdl::renderViewToPng(view, file, error, scale)) << error;
        const auto image = sdl::decodeImageFile(file);
        std::remove(file.c_str());
        ASSERT_TRUE(image);
        int dark = 0, astray = 0;
        for (int yDown = 0; yDown < image->height; ++yDown)
            for (int x = 0; x < image->width; ++x) {
                const auto* p = &image->rgba[(static_cast<std::size_t>(yDown) * image->width + x) * 4];
                // On the white background and white box, only text is this dark on every channel.
                if (p[0] > 90 || p[1] > 90 || p[2] > 90) continue;
                ++dark;
                // The pixel's centre in points, y up, with a pixel's slack for antialiasing.
                const Point at{(x + 0.5) / scale, size.height - (yDown + 0.5) / scale};
                const bool inLine = std::any_of(lines.begin(), lines.end(), [&](const Rect& r) {
                    return Rect{{r.origin.x - 1, r.origin.y - 1}, {r.size.width + 2, r.size.height + 2}}.contains(at);
                });
                astray += !inLine;
            }
        // One point covers scale × scale pixels, so the minimum grows fourfold at scale 2.
        EXPECT_GT(dark, 500 * scale * scale) << "the text is drawn";
        EXPECT_EQ(astray, 0) << "scale " << scale;
    }
}

}  // namespace
