#pragma once
// One view of a model: its camera, display settings and mouse modes. Frames are drawn off screen
// by the view's own OpenGL context and shown from that image, so that the Window Zoom band is
// drawn over a copy of the last frame without drawing the scene again.

#include <QImage>
#include <QMessageBox>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "kelcamera.h"
#include "kelglrectangle.h"
#include "kelmeasure.h"
#include "kelviewsettings.h"

class CModroverDoc;
class KelGLBody;
class KelOffscreenView;
class KelViewParams;
class QDialog;
class QMenu;
class QPainter;
struct KelFoundItem;
struct KelPickResult;

// Command ids of the mouse modes and view commands.
namespace kelcmd {
inline constexpr int kZoom = 5002;
inline constexpr int kPan = 5003;
inline constexpr int kWindowZoom = 5004;
inline constexpr int kRotate = 5005;
inline constexpr int kFit = 5006;
inline constexpr int kCentreView = 5009;
inline constexpr int kClip = 5010;
inline constexpr int kEnquire = 5008;
inline constexpr int kMeasure = 5017;
inline constexpr int kPerspective = 5018;
inline constexpr int kFly = 5019;
inline constexpr int kAutoRotate = 33333;
// Beyond the resource's commands: X-ray and the model browser.
inline constexpr int kXray = 5501;
inline constexpr int kBrowser = 5502;
} // namespace kelcmd

class CModroverView : public QWidget {
    Q_OBJECT
public:
    explicit CModroverView(CModroverDoc* doc, QWidget* parent = nullptr);
    ~CModroverView() override;

    CModroverDoc* Document() const { return doc_; }
    // Settings from the machine and the user, then from the record when one is given; the camera
    // from the record, else the iso1 direction fitted to the model.
    void InitialUpdate(const KelViewParams* record);
    void StoreRecord(KelViewParams& record) const;

    KelCamera& Camera() { return camera_; }
    KelViewSettings& Settings() { return settings_; }
    int Mode() const { return mode_; }
    bool FlyThrough() const { return fly_; }
    double FlySpeed() const { return flySpeed_; }

    // Commands.
    void SetMode(int id);
    void FitToModel();
    void SetDirection(int id);
    void TogglePerspective();
    void ToggleFly();
    void ToggleAutoRotate();
    // Everything but the highlighted bodies faint, in this view.
    void ToggleXray();
    void ClearHighlights();
    // Highlights, with the body menu's rules.
    void HighlightShopFittings(KelGLBody* body);
    void HighlightAssembly(KelGLBody* body);
    // Starts the 2D viewer on a drawing of the body: "shf", "fab", "fit" or "ass".
    void ShowDrawing(KelGLBody* body, const QString& kind);
    // The path of the body's drawing of that kind and whether it exists.
    bool DrawingOf(KelGLBody* body, const QString& kind, QString& path) const;

    // Measuring: the tool switches on with no points and off forgetting them; the snap mode
    // stays for the view's later measurements.
    KelMeasure& Measure() { return measure_; }
    void ToggleMeasure();
    void SetSnapMode(int id);
    // A measuring click at a pixel: the snapped point, an error message, or the distance report.
    void MeasureAt(int x, int y);
    // The cursor over the view while measuring: where the next click would snap to, if anywhere.
    void HoverAt(int x, int y);
    const std::optional<KelVector>& Hover() const { return hover_; }
    // An Enquire click at a pixel: a hole's description, the body's information dialog, or the
    // message that nothing was picked.
    void EnquireAt(int x, int y);
    // The body under the last right click (null when it was empty space).
    KelGLBody* SelectedBody() const { return selected_; }
    void SelectAt(int x, int y);
    // The body menu's display items on the selected body: mode 0 to 3, colour, Enquire.
    void SetSelectedMode(int mode);
    void ColourSelected();
    void EnquireSelected();
    // The "View" menu's dialogs.
    void AttributeDisplay();
    void ShowAll();
    void Transparency();
    void GroundElevation();
    void FindMark();
    void FindAssembly();
    // Centres the view on a found item's box, fitting its size when asked.
    void ShowFoundItem(const KelFoundItem& item, bool fit);
    // The pop-up menus, filled but not shown.
    void FillBodyMenu(QMenu& menu, KelGLBody* body);
    void FillViewMenu(QMenu& menu);
    void FillSnapMenu(QMenu& menu);

    // Modal dialogs and message boxes go through these; tests replace them.
    std::function<int(QDialog&)> runDialog;
    std::function<void(QMessageBox::Icon, const QString&)> showMessage;
    std::function<QColor(const QColor&)> chooseColour;
    void Message(QMessageBox::Icon icon, const QString& text);

    // Redraws; a moving view draws its quick frame and the exact one once it rests.
    void Redraw(bool moving = false);
    // The last frame drawn (drawn now if due).
    QImage Frame();
    KelRect ClientRect() const { return KelRect{0, 0, width(), height()}; }

signals:
    // The mode or a switch changed: the tool bar follows.
    void StateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Render();
    void EndFly();
    void ReturnFromOneShot(Qt::KeyboardModifiers modifiers);
    bool PickBody(int x, int y, KelVector& hit, KelGLBody** body) const;
    bool PickAt(int x, int y, int pickType, KelPickResult& result);
    void DrawMarkers(QPainter& p) const;
    void FollowCursor();
    void ChooseColour(std::uint32_t& colour, const char* profileName);
    void WriteProfile(const char* name, std::uint32_t value);

    CModroverDoc* doc_;
    std::unique_ptr<KelOffscreenView> gl_;
    KelCamera camera_;
    KelViewSettings settings_;
    bool fitPending_ = false;
    int mode_ = kelcmd::kRotate;
    int previous_ = kelcmd::kRotate;
    bool leftDown_ = false;
    bool middleDown_ = false;
    QPoint last_;
    KelGLRectangle band_;
    bool fly_ = false;
    // Which Shift key is held (told apart by the X key codes where the platform gives them).
    bool leftShift_ = false;
    bool rightShift_ = false;
    double flySpeed_ = 0.0;
    QTimer flyTimer_;
    QTimer rotateTimer_;
    QTimer restTimer_;
    bool moving_ = false;
    bool dirty_ = true;
    QImage frame_;
    KelMeasure measure_;
    KelGLBody* selected_ = nullptr;
    std::optional<KelVector> hover_;
};
