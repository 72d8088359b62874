/*
 * Builds a sheet of captioned cells, renders it once for each host scheme and writes the pictures
 * as PNG files. The constructor fills one ordered list of cells, partly live widgets and partly
 * painters that call the look and feel directly; resized() flows that list into rows, and paint()
 * writes the captions into the strips left above them. An AELookAndFeel must be the default before
 * a gallery is made and must stay until it is gone, because the painters cast to that class.
 * renderWidgetGallery() keeps this order, and the host colours are set before the look and feel is
 * constructed.
 */
#include "WidgetGallery.h"
#include "AELookAndFeel.h"
#include "CustomLookAndFeel_DocumentWindowButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

using namespace juce;

namespace
{
    constexpr int galleryWidth = 980;
    constexpr int captionHeight = 16;
    constexpr int gap = 14;

    /** A cell whose drawing is a call into the look and feel, for states a live widget cannot be
        put in without a mouse (hover, pressed) and for routines drawn by windows of their own. */
    struct Painter : Component
    {
        // The callback gets the painter itself as well, so that it can read the size and reach the
        // look and feel in force. It is called unchecked on every paint, so it must not be empty.
        explicit Painter (std::function<void (Graphics&, Component&)> f) : draw (std::move (f)) {}
        void paint (Graphics& g) override   { draw (g, *this); }

        std::function<void (Graphics&, Component&)> draw;
    };

    struct TreeItem : TreeViewItem
    {
        TreeItem (String t, bool leaf) : text (std::move (t)), isLeaf (leaf) {}

        // An item that is no leaf gets an open/close box even without children, which is how
        // "Footage" shows the closed triangle.
        bool mightContainSubItems() override    { return ! isLeaf; }
        int getItemHeight() const override      { return 18; }

        void paintItem (Graphics& g, int width, int height) override
        {
            g.setColour (Colour (AEColors::textColor()));
            g.setFont (13.0f);
            g.drawText (text, 2, 0, width - 4, height, Justification::centredLeft, true);
        }

        String text;
        bool isLeaf;
    };

    // Only the names are needed for the bar to be drawn; no menu is opened here, so the menus
    // themselves can be empty.
    struct Menus : MenuBarModel
    {
        StringArray getMenuBarNames() override                  { return { "File", "Edit", "Window" }; }
        PopupMenu getMenuForIndex (int, const String&) override  { return {}; }
        void menuItemSelected (int, int) override                {}
    };

    struct PanelContent : Component
    {
        explicit PanelContent (String n) { setName (n); }
        void paint (Graphics& g) override
        {
            g.fillAll (Colour (AEColors::panelBackground()));
            g.setColour (Colour (AEColors::textColor()));
            g.setFont (13.0f);
            g.drawText ("Contents of " + getName(), getLocalBounds(), Justification::centred);
        }
    };

    // A component without a look and feel of its own takes its parent's and in the end the default
    // one. The cast is to a reference, so any other class throws std::bad_cast during painting
    // instead of drawing something wrong.
    AELookAndFeel& lookAndFeelOf (Component& c)
    {
        return dynamic_cast<AELookAndFeel&> (c.getLookAndFeel());
    }
}

struct WidgetGallery::Parts
{
    // The position in the list is the position on the sheet. The pointer does not own the
    // component; width and height are the widget's own size, while its slot may be wider.
    struct Cell
    {
        String caption;
        Component* component;
        int width, height;
    };

    // What the widgets refer to is declared first, so that it outlives them.
    Menus menus;
    // A progress bar keeps a reference to its value and reads it again later. A negative value
    // means that the progress is unknown.
    double knownProgress = 0.4, unknownProgress = -1.0;
    std::unique_ptr<TreeItem> treeRoot;

    std::vector<std::unique_ptr<Component>> owned;
    std::vector<Cell> cells;

    // Takes ownership and returns the widget by its own type for further setup. The reference and
    // the cell's raw pointer stay valid, since moving the unique_ptr, or growing the vector, does
    // not move the component itself.
    template <typename C>
    C& add (String caption, int w, int h, std::unique_ptr<C> c)
    {
        C& ref = *c;
        cells.push_back ({ std::move (caption), c.get(), w, h });
        owned.push_back (std::move (c));
        return ref;
    }

    Painter& paint (String caption, int w, int h, std::function<void (Graphics&, Component&)> f)
    {
        return add (std::move (caption), w, h, std::make_unique<Painter> (std::move (f)));
    }
};

WidgetGallery::WidgetGallery() : parts (std::make_unique<Parts>())
{
    Parts& p = *parts;

    // Buttons
    p.add ("TextButton", 90, 24, std::make_unique<TextButton> ("Button"));

    // Returns a drawing function that holds its own copies of the three flags, as it runs long
    // after this call. Each paint makes a temporary button of the cell's size and passes hover and
    // pressed as arguments, so no mouse is involved.
    auto faceIn = [] (bool over, bool down, bool toggled)
    {
        return [over, down, toggled] (Graphics& g, Component& c)
        {
            TextButton b ("Button");
            b.setBounds (c.getLocalBounds());
            b.setToggleState (toggled, dontSendNotification);
            lookAndFeelOf (c).drawButtonBackground (g, b, Colours::black, over, down);
            lookAndFeelOf (c).drawButtonText (g, b, over, down);
        };
    };
    p.paint ("hover", 90, 24, faceIn (true, false, false));
    p.paint ("pressed", 90, 24, faceIn (true, true, false));

    auto& toggled = p.add ("toggled", 90, 24, std::make_unique<TextButton> ("On"));
    toggled.setToggleState (true, dontSendNotification);
    auto& disabled = p.add ("disabled", 90, 24, std::make_unique<TextButton> ("Disabled"));
    disabled.setEnabled (false);

    auto& ticked = p.add ("toggle on", 70, 20, std::make_unique<ToggleButton> ("no caption"));
    ticked.setToggleState (true, dontSendNotification);
    p.add ("toggle off", 70, 20, std::make_unique<ToggleButton> ("no caption"));
    auto& tickedOff = p.add ("toggle disabled", 90, 20, std::make_unique<ToggleButton> ("no caption"));
    tickedOff.setToggleState (true, dontSendNotification);
    tickedOff.setEnabled (false);

    auto& combo = p.add ("ComboBox", 150, 24, std::make_unique<ComboBox>());
    combo.addItem ("Fit", 1);
    combo.addItem (String::fromUTF8 ("Fit Up To 100%"), 2);
    // This selects by item id, not by index, so 2 is the second entry. An id of 0 would mean that
    // nothing is selected, which is why the ids start at 1.
    combo.setSelectedId (2, dontSendNotification);

    // Text
    auto& editor = p.add ("TextEditor", 150, 24, std::make_unique<TextEditor>());
    editor.setText ("Editable text", false);
    auto& readOnly = p.add ("read-only", 150, 24, std::make_unique<TextEditor>());
    readOnly.setText ("Read-only text", false);
    readOnly.setReadOnly (true);
    auto& offEditor = p.add ("disabled", 150, 24, std::make_unique<TextEditor>());
    offEditor.setText ("Disabled", false);
    offEditor.setEnabled (false);

    // Progress
    p.add ("ProgressBar 40%", 180, 20, std::make_unique<ProgressBar> (p.knownProgress));
    p.add ("ProgressBar unknown", 180, 20, std::make_unique<ProgressBar> (p.unknownProgress));

    // Scrollbars
    auto& vertical = p.add ("ScrollBar", 17, 140, std::make_unique<ScrollBar> (true));
    // The limits come first because the visible range is constrained to them. The second call
    // takes a start and a size: this thumb covers 20 to 50 of 100, the horizontal one below 50 to
    // 90.
    vertical.setRangeLimits (0.0, 100.0);
    vertical.setCurrentRange (20.0, 30.0);
    auto& horizontal = p.add ("horizontal", 200, 17, std::make_unique<ScrollBar> (false));
    horizontal.setRangeLimits (0.0, 100.0);
    horizontal.setCurrentRange (50.0, 40.0);
    p.paint ("thumb hover / down", 130, 40, [] (Graphics& g, Component& c)
    {
        ScrollBar bar (false);
        bar.setBounds (0, 0, 130, 17);
        lookAndFeelOf (c).drawScrollbar (g, bar, 0, 0, 130, 17, false, 10, 50, true, false);
        // Moves the origin down for the second bar: 17 pixels of bar and a gap of 5, so it ends at
        // row 39 of the 40.
        g.setOrigin (0, 22);
        lookAndFeelOf (c).drawScrollbar (g, bar, 0, 0, 130, 17, false, 60, 50, true, true);
    });

    // Tree, table header, menus
    auto& tree = p.add ("TreeView", 160, 110, std::make_unique<TreeView>());
    // The tree view does not own its root, so Parts keeps it; each sub-item belongs to the item it
    // is added to. With both levels open, five rows of 18 pixels take 90 of the 110 and all of
    // them show.
    p.treeRoot = std::make_unique<TreeItem> ("Project", false);
    auto* comps = new TreeItem ("Compositions", false);
    comps->addSubItem (new TreeItem ("Main comp", true));
    comps->addSubItem (new TreeItem ("Titles", true));
    p.treeRoot->addSubItem (comps);
    p.treeRoot->addSubItem (new TreeItem ("Footage", false));
    tree.setRootItem (p.treeRoot.get());
    p.treeRoot->setOpen (true);
    comps->setOpen (true);

    auto& header = p.add ("TableHeaderComponent", 220, 22, std::make_unique<TableHeaderComponent>());
    // The column ids must be unique and not 0. The widths add up to 210 of the header's 220, so a
    // little of the bare background shows too.
    header.addColumn ("Name", 1, 90);
    header.addColumn ("Type", 2, 60);
    header.addColumn ("Size", 3, 60);

    p.add ("MenuBarComponent", 200, 22, std::make_unique<MenuBarComponent> (&p.menus));
    p.paint ("popup menu, tick, cross", 120, 40, [] (Graphics& g, Component& c)
    {
        auto& lf = lookAndFeelOf (c);
        lf.drawPopupMenuBackground (g, c.getWidth(), c.getHeight());
        g.setColour (Colours::black);
        g.fillPath (lf.getTickShape (20.0f), AffineTransform::translation (10.0f, 10.0f));
        g.fillPath (lf.getCrossShape (20.0f), AffineTransform::translation (60.0f, 10.0f));
    });

    // Tabs in the four orientations
    auto& tabs = p.add ("TabbedComponent", 260, 120, std::make_unique<TabbedComponent> (TabbedButtonBar::TabsAtTop));
    tabs.setTabBarDepth (24);
    for (auto name : { "Video", "Audio", "Info" })
        tabs.addTab (name, Colour (AEColors::panelBackground()), new PanelContent (name), true);

    for (auto o : { TabbedButtonBar::TabsAtBottom, TabbedButtonBar::TabsAtLeft, TabbedButtonBar::TabsAtRight })
    {
        const bool sideways = o != TabbedButtonBar::TabsAtBottom;
        auto& bar = p.add (o == TabbedButtonBar::TabsAtBottom ? "tabs at bottom" : o == TabbedButtonBar::TabsAtLeft ? "at left" : "at right",
                           sideways ? 26 : 200, sideways ? 160 : 26, std::make_unique<TabbedButtonBar> (o));
        for (auto name : { "First", "Second", "Third" })
            bar.addTab (name, Colours::transparentBlack, -1);
        // The middle tab is chosen so that the front tab has a neighbour on both sides.
        bar.setCurrentTabIndex (1, false);
    }

    // Property and concertina panels
    auto& properties = p.add ("PropertyPanel", 240, 130, std::make_unique<PropertyPanel>());
    {
        // The arrays only carry the pointers: addSection() takes over the rows and deletes them
        // with the panel. The last argument opens or closes the section, so the "Hidden" row is
        // not seen, only its section's header.
        Array<PropertyComponent*> open, closed;
        open.add (new TextPropertyComponent (Value (var ("Glanceway")), "Name", 64, false));
        open.add (new BooleanPropertyComponent (Value (var (true)), "Show Info", "on"));
        auto* disabledRow = new TextPropertyComponent (Value (var ("locked")), "Disabled", 64, false);
        disabledRow->setEnabled (false);
        open.add (disabledRow);
        closed.add (new TextPropertyComponent (Value (var ("")), "Hidden", 64, false));
        properties.addSection ("Preview", open, true);
        properties.addSection ("Closed section", closed, false);
    }

    auto& concertina = p.add ("ConcertinaPanel", 200, 130, std::make_unique<ConcertinaPanel>());
    for (auto name : { "Video Player", "Audio Player" })
    {
        auto* content = new PanelContent (name);
        concertina.addPanel (-1, content, true);
        // The panel is looked up by its content component, so the size calls must follow
        // addPanel().
        concertina.setMaximumPanelSize (content, 60);
        concertina.setPanelHeaderSize (content, 22);
    }

    // Routines drawn by windows or editors of their own
    p.paint ("tooltips", 420, 64, [] (Graphics& g, Component& c)
    {
        // Sized as the tooltip window sizes itself.
        auto& lf = lookAndFeelOf (c);
        int y = 0;

        for (const String tip : { String ("Lock Current Item"),
                                  String ("A longer tip, more than four hundred pixels of text in one line, "
                                          "is wrapped into lines of about equal length") })
        {
            // Only the size is used. The large parent area keeps the screen from limiting the tip.
            const auto size = lf.getTooltipBounds (tip, {}, { 0, 0, 2000, 2000 });
            // Restores origin and clip after each tip, so y can count from the top of the cell.
            // Without it the offsets would add up and the first tip's clip would cut off the
            // second.
            Graphics::ScopedSaveState state (g);
            g.setOrigin (0, y);
            g.reduceClipRegion (0, 0, size.getWidth(), size.getHeight());
            lf.drawTooltip (g, tip, size.getWidth(), size.getHeight());
            y += size.getHeight() + 4;
        }
    });

    p.paint ("key buttons, resizer bar", 200, 26, [] (Graphics& g, Component& c)
    {
        auto& lf = lookAndFeelOf (c);
        TextButton key;
        // This button has no key-mapping editor as its parent to take the text colour from, so it
        // carries the colour itself.
        key.setColour (KeyMappingEditorComponent::textColourId, Colour (AEColors::textColor()));
        key.setBounds (0, 0, 70, 22);
        lf.drawKeymapChangeButton (g, 70, 22, key, "Ctrl+L");
        g.setOrigin (80, 0);
        key.setSize (22, 22);
        lf.drawKeymapChangeButton (g, 22, 22, key, {});
        // Origins add up here, as no state is saved in between: 80 and 40 put the resizer bar at x
        // 120, clear of the second button, which ends at 102.
        g.setOrigin (40, 0);
        g.reduceClipRegion (0, 0, 8, 26);
        lf.drawStretchableLayoutResizerBar (g, 8, 26, true, true, false);
    });

    // The last argument keeps the window off the desktop, so it can be an ordinary child of the
    // gallery and appear in its picture.
    auto& window = p.add ("DocumentWindow", 260, 60,
                          std::make_unique<DocumentWindow> ("Window", Colour (AEColors::panelBackground()),
                                                            DocumentWindow::allButtons, false));
    window.setUsingNativeTitleBar (false);

    p.paint ("window buttons: hover, down, disabled, restore", 200, 40, [] (Graphics& g, Component& c)
    {
        auto& lf = lookAndFeelOf (c);
        struct Shown { int type; bool over, down, enabled, toggled; };
        const Shown shown[] = { { DocumentWindow::closeButton, true, false, true, false },
                                { DocumentWindow::closeButton, true, true, true, false },
                                { DocumentWindow::minimiseButton, false, false, false, false },
                                { DocumentWindow::maximiseButton, false, false, true, true } };
        int x = 0;

        for (const auto& s : shown)
        {
            // The look and feel returns a new button that the caller owns. The static_cast below
            // is valid only while the look and feel makes this class for each type in the table.
            std::unique_ptr<Button> b (lf.createDocumentWindowButton (s.type));
            b->setBounds (0, 0, 40, 40);
            b->setToggleState (s.toggled, dontSendNotification);
            b->setEnabled (s.enabled);

            Graphics::ScopedSaveState state (g);
            g.setOrigin (x, 0);
            static_cast<CustomLookAndFeel_DocumentWindowButton&> (*b).paintButton (g, s.over, s.down);
            // Four buttons of 40 pixels with gaps of 8 end at 184, inside the cell's 200.
            x += 48;
        }
    });

    for (auto& cell : p.cells)
        addAndMakeVisible (cell.component);

    // Lay out once to find the height the cells need.
    setSize (galleryWidth, 100);
    int bottom = 0;
    for (auto& cell : p.cells)
        bottom = jmax (bottom, cell.component->getBottom());
    setSize (galleryWidth, bottom + gap);
}

// The body runs before parts is released. The widgets are then deleted while the Component base is
// still whole, so each can take itself out of its parent.
WidgetGallery::~WidgetGallery()
{
    // The tree view refers to its root item: detach it before the items go.
    for (auto& cell : parts->cells)
        if (auto* tree = dynamic_cast<TreeView*> (cell.component))
            tree->setRootItem (nullptr);
}

void WidgetGallery::paint (Graphics& g)
{
    g.fillAll (Colour (AEColors::panelBackground()));
    g.setColour (Colour (AEColors::textColor()));
    g.setFont (11.0f);

    for (auto& cell : parts->cells)
    {
        const auto b = cell.component->getBounds();
        // The caption follows the bounds that resized() gave the widget. Its minimum width of 120
        // must match the one used there, or captions could run into the next cell.
        g.drawText (cell.caption, b.getX(), b.getY() - captionHeight, jmax (b.getWidth(), 120), captionHeight - 2,
                    Justification::bottomLeft, true);
    }
}

void WidgetGallery::resized()
{
    int x = gap, y = gap + captionHeight, rowHeight = 0;

    for (auto& cell : parts->cells)
    {
        // Narrow widgets still get room for their caption.
        const int w = jmax (cell.width, 120);

        // Cells run from x 14 to 966. Slots of 120 start at 14, 148, 282 and so on; the seventh
        // ends at 938, while an eighth at 952 would end at 1072 and so starts a new row. With a
        // first row 24 high, y goes from 30 to 84.
        if (x + w > getWidth() - gap)
        {
            x = gap;
            y += rowHeight + gap + captionHeight;
            rowHeight = 0;
        }

        cell.component->setBounds (x, y, cell.width, cell.height);
        x += w + gap;
        rowHeight = jmax (rowHeight, cell.height);
    }
}

Image renderWidgetGallery (const HostScheme& scheme)
{
    LookAndFeel::setDefaultLookAndFeel (nullptr);
    // Must come before the look and feel is made, so that whatever its constructor takes from the
    // host colours belongs to this scheme.
    applyHostScheme (scheme);
    auto lf = std::make_unique<AELookAndFeel>();
    LookAndFeel::setDefaultLookAndFeel (lf.get());

    Image image;
    {
        // The inner block ends the gallery's life while the look and feel its widgets use still
        // exists; the image is declared outside so that it survives.
        WidgetGallery gallery;

        // Let the tree view lay out its items and the progress bars take up their values: both
        // happen on the message loop.
        MessageManager::getInstance()->runDispatchLoopUntil (300);
        image = renderComponent (gallery);
    }

    // Clears the default before lf is destroyed on return, so that no later component is given a
    // deleted look and feel.
    LookAndFeel::setDefaultLookAndFeel (nullptr);
    return image;
}

// Returns only the files that were really written, so the caller can tell a failure from a count
// below 2. A folder that cannot be created shows up the same way, as the streams then fail to
// open.
Array<File> writeWidgetGalleries (const File& folder)
{
    folder.createDirectory();
    Array<File> written;

    for (const HostScheme* scheme : { &darkScheme, &lightScheme })
    {
        const Image image (renderWidgetGallery (*scheme));
        const File file (folder.getChildFile (String ("widgets-") + scheme->name + ".png"));
        // A FileOutputStream appends to an existing file, so an older picture has to go first.
        file.deleteFile();

        FileOutputStream out (file);
        PNGImageFormat png;

        if (out.openedOk() && png.writeImageToStream (image, out))
            written.add (file);
    }

    // The host colours are global and still hold the light scheme at this point, so they are put
    // back for whatever runs next.
    resetHostColours();
    return written;
}
