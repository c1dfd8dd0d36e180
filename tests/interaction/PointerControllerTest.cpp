// Drives the pointer state machine with scripted event sequences and checks
// the marker table, PressedOnImage, the readout and scrolling afterwards.
#include "interaction/PointerController.h"

#include <gtest/gtest.h>

#include "image/Zoom.h"
#include "support/RandomTableEdits.h"
#include "support/TableEditor.h"

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace punctara {
namespace {

struct FakeHost : PointerHost {
  ViewPoint origin{0, 0};
  ImageExtent image{200, 100};
  ImageExtent view{634, 393};
  MarkerClass currentClass = MarkerClass::R;
  bool focused = true;
  int focusTaken = 0;
  std::function<void()> onTakeFocus;  // what the size field does when it loses the focus
  ReadoutTexts readout;
  int readouts = 0;
  std::int32_t vertPosition = 0;
  std::int32_t vertMax = 0;
  std::vector<std::int32_t> vertCalls;
  Zoom zoom;  // with the origin as minus the scroll position

  ImagePoint ImagePointAt(ViewPoint p) const override {
    return {zoom.ImageOf(std::int64_t{p.X} - origin.X), zoom.ImageOf(std::int64_t{p.Y} - origin.Y)};
  }
  ImageExtent Image1Extent() const override { return image; }
  ImageExtent ViewSize() const override { return view; }
  MarkerClass CurrentClass() const override { return currentClass; }
  bool HasFocus() const override { return focused; }
  void TakeFocus() override {
    ++focusTaken;
    focused = true;
    if (onTakeFocus) onTakeFocus();
  }
  void ShowReadout(const ReadoutTexts& texts) override {
    readout = texts;
    ++readouts;
  }
  std::int32_t VertScrollPosition() const override { return vertPosition; }
  void SetVertScrollPosition(std::int32_t position) override {
    vertCalls.push_back(position);
    vertPosition = std::clamp(position, 0, vertMax);
  }
};

// Forwards table changes to the controller, as the scroll view does.
struct Forwarder : MarkerTableObserver {
  PointerController* controller = nullptr;
  void CounterChanged(MarkerClass, std::uint16_t) override {}
  void MarkersChanged() override { controller->MarkersChanged(); }
};

struct Rig {
  std::int32_t size = 20;
  FakeHost host;
  MarkerTable table{[this] { return size; }, [this] { return host.image; }};
  Picture picture;
  test::TableEditor editor{table};
  PointerController pointer{table, picture, host, editor};
  Forwarder forwarder;

  Rig() {
    forwarder.controller = &pointer;
    table.SetObserver(&forwarder);
  }

  // "R@50,40 G@60,20": markers added at image points.
  void Add(const std::string& markers) {
    std::istringstream in(markers);
    std::string item;
    while (in >> item) {
      const char letter = item[0];
      int x = 0, y = 0;
      std::sscanf(item.c_str() + 2, "%d,%d", &x, &y);
      const MarkerClass cls = letter == 'R'   ? MarkerClass::R
                              : letter == 'G' ? MarkerClass::G
                              : letter == 'B' ? MarkerClass::B
                                              : MarkerClass::K;
      table.AddMarker(cls, x, y);
    }
  }

  // "dL 10,10; mL 300,40; uL 300,40; m 5,5; w 120": press (d), release (u)
  // and move (m) with the buttons named, in view coordinates; wheel (w).
  void Run(const std::string& script) {
    std::istringstream in(script);
    std::string step;
    while (std::getline(in, step, ';')) {
      std::istringstream s(step);
      std::string op;
      s >> op;
      if (op.empty()) continue;
      if (op == "w") {
        int delta = 0;
        s >> delta;
        pointer.Wheel(delta);
        continue;
      }
      std::string at;
      s >> at;
      ViewPoint p;
      std::sscanf(at.c_str(), "%d,%d", &p.X, &p.Y);
      // Scripts name image points; a zoomed view shows them further out.
      p = {static_cast<std::int32_t>(host.zoom.ScreenOf(p.X)), static_cast<std::int32_t>(host.zoom.ScreenOf(p.Y))};
      const auto button = [](char c) {
        return c == 'L' ? MouseButton::Left : c == 'R' ? MouseButton::Right : MouseButton::Middle;
      };
      if (op[0] == 'd') {
        pointer.Press(button(op[1]), p);
      } else if (op[0] == 'u') {
        pointer.Release(button(op[1]), p);
      } else {
        ButtonState held;
        held.Left = op.find('L') != std::string::npos;
        held.Right = op.find('R') != std::string::npos;
        held.Middle = op.find('M') != std::string::npos;
        pointer.Move(held, p);
      }
    }
  }

  // The table as "R@200,40 ..." (class and centre, image coordinates).
  std::string Markers() const {
    std::string out;
    for (const Marker& m : table.Markers()) {
      if (!out.empty()) out += ' ';
      out += ClassLetter(*ClassOfColour(m.FillColour));
      out += '@' + std::to_string(CentreX(m)) + ',' + std::to_string(CentreY(m));
    }
    return out;
  }
};

struct Case {
  const char* name;
  const char* markers;  // placed before the script
  const char* script;
  const char* expected;
  bool pressedOnImage = false;
};

// Image 200 x 100 at the view's origin, marker size 20, view 634 x 393: the
// view's uncovered part starts at x = 200 / y = 100.
TEST(PointerController, EventSequences) {
  const Case cases[] = {
      {"left click on the image places a marker of the current class", "", "dL 50,40; uL 50,40", "R@50,40"},
      {"left press dragged off the image places at the release point, limited", "", "dL 10,10; mL 300,40; uL 300,40",
       "R@200,40"},
      {"left click on a marker adds nothing", "R@50,50", "dL 55,45; uL 55,45", "R@50,50"},
      {"a marker's corner outside its circle still counts", "R@50,50", "dL 40,40; uL 40,40", "R@50,50"},
      {"left click just past a marker's square adds one", "R@50,50", "dL 60,60; uL 60,60", "R@50,50 R@60,60"},
      {"double left click places one marker", "", "dL 50,50; uL 50,50; dL 50,50; uL 50,50", "R@50,50"},
      {"right click on the middle one of three removes it", "R@20,20 G@60,20 B@100,20", "dR 60,20; uR 60,20",
       "R@20,20 B@100,20"},
      {"right click on overlapping markers removes the upper", "R@50,50 G@55,50", "dR 52,50; uR 52,50", "R@50,50"},
      {"right press on one marker and release over another removes the second", "R@20,20 G@60,20 B@100,20",
       "dR 20,20; uR 100,20", "R@20,20 G@60,20"},
      {"right press on a marker and release over the uncovered part change nothing", "R@20,20 G@60,20",
       "dR 20,20; uR 300,300", "R@20,20 G@60,20"},
      {"right press and release outside the view change nothing", "R@20,20", "dR 20,20; uR -5,20", "R@20,20"},
      {"right press on the image and release over a marker removes that marker", "R@20,20 G@60,20 B@100,20",
       "dR 150,80; uR 60,20", "R@20,20 B@100,20", true},
      {"... then a right press on a marker released on the image removes the last", "R@20,20 G@60,20 B@100,20",
       "dR 150,80; uR 60,20; dR 20,20; mR 150,80; uR 150,80", "R@20,20"},
      {"a release on the image acts on a right press made on the image earlier", "R@20,20 G@60,20",
       "dR 150,80; uR 300,300; dR 300,300; uR 150,80", "R@20,20"},
      {"right click on the image removes the last marker", "R@20,20 G@60,20", "dR 150,80; uR 150,80", "R@20,20"},
      {"middle click on the image changes nothing but clears PressedOnImage", "R@20,20",
       "dR 150,80; uR 300,300; dM 150,80; uM 150,80", "R@20,20"},
      {"double right click removes the marker, then the last on the image", "R@50,50 G@150,50",
       "dR 50,50; uR 50,50; dR 50,50; uR 50,50", ""},
      {"double right click removes the marker, then the one beneath", "R@50,50 G@52,50 B@150,50",
       "dR 51,50; uR 51,50; dR 51,50; uR 51,50", "B@150,50"},
      {"drag moves the grabbed marker with the pointer", "R@50,50", "dL 52,47; mL 102,57; uL 102,57", "R@100,60"},
      {"drag stops with the grab point on the far edge", "R@100,50", "dL 100,50; mL 1000,50; uL 1000,50", "R@200,50"},
      {"drag stops with the grab point on the near edges", "R@100,50", "dL 100,50; mL -70,-300; uL -70,-300", "R@0,0"},
      {"drag across another marker moves only the grabbed one", "R@50,50 G@100,50",
       "dL 50,50; mL 100,50; mL 150,50; uL 150,50", "R@150,50 G@100,50"},
      {"left press on the image dragged across a marker adds at the release", "G@100,50",
       "dL 50,50; mL 100,50; mL 150,50; uL 150,50", "G@100,50 R@150,50"},
      {"left press on the uncovered part released on the image changes nothing", "R@100,50",
       "dL 300,300; mL 100,50; mL 50,50; uL 50,50", "R@100,50"},
      {"right click during a drag of the last marker ends the capture; the next marker under the pointer follows",
       "R@20,20 G@100,50", "dL 100,50; mL 120,50; dR 120,50; uR 120,50; mL 25,25; mL 33,28; uL 33,28", "R@33,28"},
      {"right click during a drag of an earlier marker: the next one takes its place and follows", "R@100,50 G@20,20",
       "dL 100,50; mL 110,50; dR 115,50; uR 115,50; mL 150,60; uL 150,60", "G@150,60"},
      {"a left click with the capture ended by removal adds nothing", "R@100,50",
       "dL 100,50; dR 100,50; uR 100,50; uL 100,50", ""},
  };
  // Zoomed in, the same events at the screen pixels showing the same image
  // points give the same markers in image coordinates: hit tests, grab
  // offsets, clamping and placing all work in image pixels.
  for (const Zoom& zoom : {Zoom(), Zoom(3, 2), Zoom(2, 1), Zoom(7, 5), Zoom(16, 1)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(zoom.Percent()) + "%");
      Rig rig;
      rig.host.zoom = zoom;
      rig.host.view = {static_cast<std::int32_t>(zoom.ScreenOf(rig.host.view.Width)),
                       static_cast<std::int32_t>(zoom.ScreenOf(rig.host.view.Height))};
      rig.Add(c.markers);
      rig.Run(c.script);
      EXPECT_EQ(rig.Markers(), c.expected);
      EXPECT_EQ(rig.pointer.PressedOnImage(), c.pressedOnImage);
      EXPECT_EQ(rig.pointer.Capture(), PointerController::CaptureKind::None);
    }
  }
}

TEST(PointerController, PressedOnImageAndDragOffset) {
  Rig rig;
  rig.Add("R@100,50");  // Left 90, Top 40
  rig.Run("dM 150,80");
  EXPECT_TRUE(rig.pointer.PressedOnImage());  // any button sets it
  rig.Run("uM 300,300");
  EXPECT_TRUE(rig.pointer.PressedOnImage());  // a release elsewhere leaves it
  rig.Run("dR 93,57; uR 300,300");
  EXPECT_EQ(rig.pointer.DragOffsetX(), 0);  // only a left press on a marker writes it
  rig.Run("dL 93,57");
  EXPECT_EQ(rig.pointer.Capture(), PointerController::CaptureKind::Marker);
  EXPECT_EQ(rig.pointer.CapturePosition(), 1);
  EXPECT_EQ(rig.pointer.DragOffsetX(), 3);
  EXPECT_EQ(rig.pointer.DragOffsetY(), 17);
  // The capture holds wherever the pointer goes, outside the view too.
  rig.Run("mL -50,-50");
  EXPECT_EQ(rig.table.At(1).Left, -3);
  EXPECT_EQ(rig.table.At(1).Top, -17);
  rig.Run("uL -50,-50");
  EXPECT_EQ(rig.pointer.Capture(), PointerController::CaptureKind::None);
  EXPECT_TRUE(rig.pointer.PressedOnImage());
}

TEST(PointerController, ScrolledViewWorksInImageCoordinates) {
  Rig rig;
  rig.host.image = {300, 400};
  rig.host.origin = {0, -120};
  rig.Run("dL 30,10; uL 30,10");  // image point (30, 130)
  EXPECT_EQ(rig.Markers(), "R@30,130");
  rig.Run("m 35,15");
  EXPECT_EQ(rig.host.readout.Position, "35,135");
  rig.Run("dL 30,10; mL 60,300; uL 60,300");  // grab at the centre, drag down
  EXPECT_EQ(rig.Markers(), "R@60,400");
  EXPECT_EQ(rig.pointer.MarkerAt({60, 280}), 1);
  EXPECT_EQ(rig.pointer.MarkerAt({60, 291}), 0);
}

// Zoomed and scrolled, view points map to the image pixel they show; a drag
// keeps its grab offset in image pixels, so eight screen pixels at 400 % move
// a marker by two.
TEST(PointerController, ZoomedAndScrolledViewWorksInImagePixels) {
  Rig rig;
  rig.host.image = {300, 400};
  rig.host.zoom = Zoom(4, 1);
  rig.host.origin = {-100, -40};
  rig.pointer.Move({}, {3, 5});
  EXPECT_EQ(rig.host.readout.Position, "25,11");
  rig.pointer.Press(MouseButton::Left, {3, 5});
  rig.pointer.Release(MouseButton::Left, {3, 5});
  EXPECT_EQ(rig.Markers(), "R@25,11");
  // Grab 3 image pixels right of the centre (view x 3 + 12), move 8 px right.
  rig.pointer.Press(MouseButton::Left, {15, 5});
  EXPECT_EQ(rig.pointer.DragOffsetX(), 13);
  EXPECT_EQ(rig.pointer.DragOffsetY(), 10);
  rig.pointer.Move({true, false, false}, {23, 5});
  EXPECT_EQ(rig.Markers(), "R@27,11");
  EXPECT_EQ(rig.host.readout.Position, "30,11");
  // Dragged far left the grab point stops on the image's edge: image x 0.
  rig.pointer.Move({true, false, false}, {-5000, 5});
  rig.pointer.Release(MouseButton::Left, {-5000, 5});
  EXPECT_EQ(rig.Markers(), "R@-3,11");
  // At 1/4 a view pixel samples the image pixel under its centre.
  rig.host.zoom = Zoom(1, 4);
  rig.host.origin = {0, 0};
  rig.pointer.Move({}, {10, 2});
  EXPECT_EQ(rig.host.readout.Position, "42,10");
}

TEST(PointerController, ReadoutShowsThePicturePixelOrAllBitsSet) {
  Rig rig;
  Bitmap bitmap(200, 100, 24);
  std::uint8_t* p = bitmap.MutableRow(40) + 50 * 3;
  p[0] = 3, p[1] = 2, p[2] = 1;  // blue, green, red
  rig.picture.Assign(bitmap);
  rig.Add("K@50,40");
  struct Row {
    const char* script;
    ReadoutTexts expected;
  };
  const Row rows[] = {
      {"m 50,40", {"R: 1", "G: 2", "B: 3", "50,40"}},                     // over a marker: the picture beneath
      {"dL 10,10; mL 300,40", {"R: 255", "G: 255", "B: 255", "300,40"}},  // captured, off the picture
      {"mL -7,-9", {"R: 255", "G: 255", "B: 255", "-7,-9"}},
      {"uL -7,-9; m 0,0", {"R: 0", "G: 0", "B: 0", "0,0"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    rig.Run(r.script);
    EXPECT_EQ(rig.host.readout.R, r.expected.R);
    EXPECT_EQ(rig.host.readout.G, r.expected.G);
    EXPECT_EQ(rig.host.readout.B, r.expected.B);
    EXPECT_EQ(rig.host.readout.Position, r.expected.Position);
  }
  // The uncovered part of the view, and the view's own capture, leave the panels alone.
  const int before = rig.host.readouts;
  rig.Run("m 300,300; dL 300,300; mL 50,40; m 250,50; uL 50,40");
  EXPECT_EQ(rig.host.readouts, before);
}

TEST(PointerController, EmptyPictureBecomesAZeroBitmapOnReadout) {
  Rig rig;
  rig.host.image = {625, 385};
  rig.Run("m 600,380");
  EXPECT_FALSE(rig.picture.IsEmpty());
  EXPECT_TRUE(rig.picture.Peek().IsEmpty());
  EXPECT_EQ(rig.host.readout.R, "R: 255");
  EXPECT_EQ(rig.host.readout.B, "B: 255");
  EXPECT_EQ(rig.host.readout.Position, "600,380");
}

TEST(PointerController, FocusRuleRunsBeforeThePressWork) {
  Rig rig;
  rig.host.focused = false;
  rig.size = 5;  // typed into the size field, corrected to 8 when it loses the focus
  rig.Add("R@100,50");
  rig.host.onTakeFocus = [&] {
    rig.size = 8;
    rig.table.ResizeMarkers();
  };
  rig.Run("dL 300,300; uL 300,300");  // the uncovered part takes no focus
  EXPECT_EQ(rig.host.focusTaken, 0);
  rig.Run("dL 30,30");
  EXPECT_EQ(rig.host.focusTaken, 1);
  rig.Run("uL 30,30");
  EXPECT_EQ(rig.table.At(2).Width, 8);
  EXPECT_EQ(rig.table.At(1).Width, 8);
  rig.Run("dR 30,30; uR 30,30");
  EXPECT_EQ(rig.host.focusTaken, 1);  // it already has the focus
}

TEST(PointerController, FullTableAddsNothingAndClearsPressedOnImage) {
  Rig rig;
  for (int i = 0; i < MarkerTable::kCapacity; ++i) rig.table.AddMarker(MarkerClass::G, 190, 90);
  rig.Run("dL 20,20; uL 20,20");
  EXPECT_EQ(rig.table.Count(), MarkerTable::kCapacity);
  EXPECT_EQ(rig.table.Counter(MarkerClass::R), 0);
  EXPECT_FALSE(rig.pointer.PressedOnImage());
  // The topmost of all the stacked markers is the one a right click takes.
  EXPECT_EQ(rig.pointer.MarkerAt({190, 90}), MarkerTable::kCapacity);
}

TEST(PointerController, MarkersOfSizeZeroOrLessCannotBeHit) {
  Rig rig;
  rig.Add("G@50,50");
  for (std::int32_t size : {0, -5}) {
    rig.size = size;
    rig.table.ResizeMarkers();
    EXPECT_EQ(rig.pointer.MarkerAt({50, 50}), 0);
  }
  rig.Run("dL 50,50; uL 50,50");
  EXPECT_EQ(rig.Markers(), "G@50,50 R@50,50");
}

TEST(PointerController, WheelScrollsTenPixelsPerNotchWithinRange) {
  struct Row {
    const char* name;
    bool focused;
    std::int32_t start, max;
    std::vector<std::int32_t> deltas;
    std::int32_t end;
  };
  const Row rows[] = {
      {"one notch away from the user scrolls up 10", true, 50, 500, {120}, 40},
      {"one notch toward the user scrolls down 10", true, 50, 500, {-120}, 60},
      {"two half notches make one notch", true, 50, 500, {60, 60}, 40},
      {"at the top a step up stays at 0", true, 0, 500, {120}, 0},
      {"at the bottom a step down stays there", true, 500, 500, {-120}, 500},
      {"near the top the position stops at 0", true, 7, 500, {120}, 0},
      {"three notches at once", true, 100, 500, {-360}, 130},
      {"without the focus nothing scrolls", false, 50, 500, {120, -240}, 50},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rig rig;
    rig.host.focused = r.focused;
    rig.host.vertPosition = r.start;
    rig.host.vertMax = r.max;
    for (std::int32_t d : r.deltas) rig.pointer.Wheel(d);
    EXPECT_EQ(rig.host.vertPosition, r.end);
  }
  // One notch is two separate steps of 5.
  Rig rig;
  rig.host.vertPosition = 50;
  rig.host.vertMax = 500;
  rig.pointer.Wheel(-120);
  EXPECT_EQ(rig.host.vertCalls, (std::vector<std::int32_t>{55, 60}));
}

TEST(PointerController, CancelCaptureHandsEventsBackToHitTesting) {
  Rig rig;
  rig.Add("R@100,50 G@30,30");
  rig.Run("dL 100,50");
  rig.pointer.CancelCapture();
  rig.Run("mL 30,30");  // reaches G under the pointer, which follows with R's grab point
  EXPECT_EQ(rig.Markers(), "R@100,50 G@30,30");
  rig.Run("mL 38,35; uL 38,35");
  EXPECT_EQ(rig.Markers(), "R@100,50 G@38,35");
}

// The hit index against a plain topmost-first scan, over random layouts.
TEST(MarkerHitIndex, AgreesWithAPlainScan) {
  std::mt19937 random(7);
  for (std::int32_t size : {1, 3, 20, 100, 5000}) {
    SCOPED_TRACE(size);
    MarkerTable table([&] { return size; }, [] { return ImageExtent{2000, 1500}; });
    std::uniform_int_distribution<int> x(-50, 2050), y(-50, 1550), cls(0, 3);
    for (int i = 0; i < 3000; ++i) table.AddMarker(static_cast<MarkerClass>(cls(random)), x(random), y(random));
    // Also a cluster, so some cells hold many markers.
    for (int i = 0; i < 500; ++i) table.AddMarker(MarkerClass::K, 1000 + i % 7, 700 + i % 5);
    MarkerHitIndex index;
    for (int q = 0; q < 4000; ++q) {
      const std::int64_t px = q < 200 ? 1000 + q % 30 - 10 : x(random), py = q < 200 ? 700 + q / 30 - 3 : y(random);
      std::int32_t expected = 0;
      for (std::int32_t p = table.Count(); p >= 1 && expected == 0; --p) {
        const Marker& m = table.At(p);
        if (m.Left <= px && px < std::int64_t{m.Left} + m.Width && m.Top <= py && py < std::int64_t{m.Top} + m.Height)
          expected = p;
      }
      ASSERT_EQ(index.TopmostAt(table, px, py), expected) << px << "," << py;
    }
    // A change of the table is seen at the next query.
    table.MoveMarker(1, 10000, 10000);
    EXPECT_EQ(index.TopmostAt(table, 10000, 10000), 1);
  }
}

// After edits of every kind, queried after one edit or after many (the grid
// then holds slots the table has changed since), the index still agrees with
// a plain topmost-first scan.
TEST(MarkerHitIndex, AgreesWithAPlainScanBetweenEdits) {
  std::mt19937 random(9);
  std::int32_t size = 20;
  MarkerTable table([&] { return size; }, [] { return ImageExtent{400, 300}; });
  std::uniform_int_distribution<int> x(-60, 460), y(-60, 360);
  MarkerHitIndex index;
  for (int step = 0; step < 3000; ++step) {
    test::RandomTableEdit(table, size, random, 400, 300);
    for (int q = std::uniform_int_distribution<int>(0, 1)(random) ? 0 : 20; q > 0; --q) {
      // Half the queries on a marker's own square, where hits are.
      std::int64_t px = x(random), py = y(random);
      if (table.Count() > 0 && q % 2 == 0) {
        const Marker& m = table.At(std::uniform_int_distribution<int>(1, table.Count())(random));
        px = m.Left + m.Width / 3;
        py = m.Top + m.Height / 2;
      }
      std::int32_t expected = 0;
      for (std::int32_t p = table.Count(); p >= 1 && expected == 0; --p) {
        const Marker& m = table.At(p);
        if (m.Left <= px && px < std::int64_t{m.Left} + m.Width && m.Top <= py && py < std::int64_t{m.Top} + m.Height)
          expected = p;
      }
      ASSERT_EQ(index.TopmostAt(table, px, py), expected) << "step " << step << " at " << px << "," << py;
    }
  }
}

}  // namespace
}  // namespace punctara
