/*
 * Shows a floating palette of drawing tools and keeps its pressed button in step with the main
 * window's current tool. A click runs Chosen, which maps the button's name to a tool object and
 * hands that to the main window. In the other direction ChooseText and ReleaseButtons change only
 * which button is down. An exclusive button group with one hidden extra member holds that state,
 * the hidden one standing for no choice. ShowPalette positions the window on its first use and
 * reports nothing; hiding it is reported through OnHide.
 */
#include "toolbox.h"

#include "command.h"
#include "mainform.h"
#include "markuptools.h"

#include <QAction>
#include <QButtonGroup>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace {

struct TButtonDef {
    const char* name;
    // Tool tip and status bar hint.
    const char* tip;
    const char* hint;
};

// The name is more than a label: it becomes the object name that Button searches for, selects the
// picture in ButtonIcon and selects the tool in Chosen. A new or renamed entry has to be matched
// in both of those. The order here is the order on the palette.
constexpr TButtonDef Buttons[] = {
    {"Text", "Text", "Draw Text"},
    {"Line", "Line", "Draw Line"},
    {"Cloud", "Cloud", "Draw a Cloud"},
    {"FreeHand", "FreeHand", "Draw FreeHand"},
    {"Select", "Select Tool", "Select Tool"},
    {"Label", "Label", "Draw Label"},
    {"Polyline", "Polyline", "Polyline"},
    {"Ellipse", "Ellipse", "Ellipse"},
};

// The button pictures, drawn in red ink on a clear 20 x 20 image.
QIcon ButtonIcon(const QString& name) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 1.6));
    if (name == "Text") {
        QFont font = p.font();
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, "T");
    } else if (name == "Line") {
        p.drawLine(3, 17, 17, 3);
    } else if (name == "Cloud") {
        for (int i = 0; i < 3; ++i) {
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock, so 0 with a span of 180 * 16 is an upper half circle. The three start at x
            // 1, 7 and 13, and the row below uses the lower halves.
            p.drawArc(QRect(1 + i * 6, 2, 7, 7), 0, 180 * 16);
            p.drawArc(QRect(1 + i * 6, 11, 7, 7), 180 * 16, 180 * 16);
        }
        p.drawArc(QRect(-2, 6, 7, 7), 90 * 16, 180 * 16);
        p.drawArc(QRect(15, 6, 7, 7), -90 * 16, 180 * 16);
    } else if (name == "FreeHand") {
        QPainterPath path(QPointF(2, 14));
        path.cubicTo(6, 2, 10, 20, 18, 5);
        p.drawPath(path);
    } else if (name == "Select") {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        const QPointF arrow[] = {{5, 2}, {5, 16}, {9, 12}, {12, 18}, {14, 17}, {11, 11}, {16, 11}};
        p.drawPolygon(arrow, 7);
    } else if (name == "Label") {
        p.drawLine(2, 18, 9, 9);
        p.drawLine(9, 9, 18, 9);
        p.drawLine(10, 5, 18, 5);
    } else if (name == "Polyline") {
        const QPointF corners[] = {{2, 17}, {7, 4}, {13, 14}, {18, 3}};
        p.drawPolyline(corners, 4);
    } else if (name == "Ellipse") {
        p.drawEllipse(QRectF(2, 5, 16, 10));
    }
    return QIcon(pixmap);
}

} // namespace

TToolForm::TToolForm(TMainForm& main)
    : QWidget(&main, Qt::Tool | Qt::WindowStaysOnTopHint), main_(main) {
    setWindowTitle("Draw");
    setObjectName("ToolForm");
    // Choosing a tool leaves the keyboard with the drawing window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    int x = 0;
    for (const TButtonDef& def : Buttons) {
        auto* button = new QToolButton(this);
        const QString name = def.name;
        button->setObjectName(name);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(ButtonIcon(name));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(def.tip);
        button->setStatusTip(def.hint);
        button->setGeometry(x, 0, ButtonSize, ButtonSize);
        x += ButtonSize;
        group_->addButton(button);
        // The clicked signal comes from a real click and not from setChecked, so checking a button
        // in code does not run Chosen. The name is captured by value because it lives for one pass
        // of the loop.
        connect(button, &QToolButton::clicked, this, [this, name] { Chosen(name); });
    }
    // An exclusive group does not let its checked button simply be unchecked; another member has
    // to be checked instead. This hidden button is that member, so checking it releases the
    // visible ones.
    empty_ = new QToolButton(this);
    empty_->setCheckable(true);
    empty_->hide();
    group_->addButton(empty_);
    empty_->setChecked(true);
    // Five buttons show; the rest are there for a wider window.
    resize(5 * ButtonSize, ButtonSize);
}

QToolButton* TToolForm::Button(const QString& name) const {
    if (name.isEmpty())
        return empty_;
    // An unknown name gives null; callers that use the result directly must pass a name from the
    // table.
    return findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
}

QString TToolForm::ChosenButton() const {
    QAbstractButton* checked = group_->checkedButton();
    // The hidden button counts as no choice and gives an empty string, the same name for which
    // Button returns it.
    return checked && checked != empty_ ? checked->objectName() : QString();
}

void TToolForm::Chosen(const QString& name) {
    TMarkupTools* tools = main_.MarkupTools();
    if (!tools)
        return;
    if (name == "Select") {
        main_.SetSelectTool(); // releases the palette's buttons
        // Must follow SetSelectTool, which has just released the button the user clicked.
        Button(name)->setChecked(true);
        return;
    }
    // Pairs the remaining seven names with the tool objects held by the main window's markup
    // tools; only their addresses are taken, so ownership stays there.
    const std::pair<const char*, TDrawTool*> chosen[] = {
        {"Text", &tools->Text},         {"Line", &tools->Line},   {"Cloud", &tools->Cloud},
        {"FreeHand", &tools->FreeHand}, {"Label", &tools->Label}, {"Polyline", &tools->PolyLine},
        {"Ellipse", &tools->Ellipse},
    };
    TDrawTool* tool = nullptr;
    for (const auto& [button, candidate] : chosen)
        if (name == button)
            tool = candidate;
    if (!tool)
        return;
    main_.SetCurrentTool(tool);
}

void TToolForm::ChooseText() {
    // Marks the button without making the text tool current, as no click is involved.
    Button("Text")->setChecked(true);
    ShowPalette();
}

void TToolForm::ReleaseButtons() {
    empty_->setChecked(true);
}

void TToolForm::ShowPalette() {
    // Placing happens at the first showing only, so a position the user has dragged the palette to
    // survives hiding and showing.
    if (!placed_) {
        placed_ = true;
        Place();
    }
    show();
    raise();
}

void TToolForm::Place() {
    QToolBar* bar = main_.ToolBar();
    if (!bar)
        return;
    QWidget* exitButton = bar->widgetForAction(main_.Commands().Action("FileExit"));
    QWidget* markupButton = bar->widgetForAction(main_.Commands().Action("ToolMarkup"));
    // widgetForAction gives null for an action that is not on the bar; the palette then keeps its
    // present position.
    if (!exitButton || !markupButton)
        return;
    // Beside the tool bar, 48 pixels right of and 20 above the Exit button; below the Mark-Up
    // button when that would run past the main window's right edge less 72 pixels.
    const QPoint exitAt = exitButton->mapToGlobal(QPoint(exitButton->width(), 0));
    QPoint at(exitAt.x() + 48, exitAt.y() - 20);
    const int right = main_.mapToGlobal(QPoint(main_.width(), 0)).x() - 72;
    // With the Exit button's right edge at x 700 the palette starts at 748. If the main window
    // ends at 1000 the limit is 928, so a palette 160 wide fits (908) and one 200 wide (948) goes
    // below the Mark-Up button.
    if (at.x() + frameGeometry().width() > right)
        at = markupButton->mapToGlobal(QPoint(0, markupButton->height()));
    move(at);
}

void TToolForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Spontaneous events come from the window system, for example on minimizing, and do not mean
    // the palette was dismissed. Only hiding from within the program, closing included, is
    // reported, and only if a handler is set.
    if (!event->spontaneous() && OnHide)
        OnHide();
}
