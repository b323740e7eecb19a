#pragma once
// Menu and tool bar commands of the main window. Each command owns its action, runs its handler
// when the action is triggered and answers its own enabled, visible and checked rules;
// `TMainForm::UpdateMenuItems` asks every command after a change of state.

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QKeySequence;
class TMainForm;

// What the rules look at: A (a window is open), D (the active window shows a drawing) and K
// (the active drawing is open for mark-up).
struct TMenuState {
    bool anyWindow = false;
    bool drawingWindow = false;
    bool markup = false;
};

class TCommand {
public:
    TCommand(TMainForm& main, const QString& text, const QKeySequence& shortcut);
    explicit TCommand(TMainForm& main, const QString& text);
    virtual ~TCommand();
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    QAction* Action() const { return action_; }

    // The handler, run when the action is triggered (menu, tool bar or short-cut).
    virtual void Execute() = 0;
    virtual bool Enabled(const TMenuState&) const { return true; }
    virtual bool Visible(const TMenuState&) const { return true; }
    // A check mark that follows the program's state; none for plain commands.
    virtual std::optional<bool> Checked() const { return std::nullopt; }

    // Sets the action from the rules.
    void Update(const TMenuState& state);

protected:
    TMainForm& Main() const { return main_; }

private:
    TMainForm& main_;
    QAction* action_;
};

// The main window's commands, each registered once under its name.
class TCommandContainer {
public:
    // Makes a command of type T (which names itself in T::Name) and registers it.
    template <class T, class... Args> T& Add(TMainForm& main, Args&&... args) {
        auto command = std::make_unique<T>(main, std::forward<Args>(args)...);
        T& added = *command;
        Add(T::Name, std::move(command));
        return added;
    }

    // Registers a command under a name of its own (for commands made from one class with
    // different arguments).
    TCommand& Add(std::string_view name, std::unique_ptr<TCommand> command);

    // Null for a name no command has.
    TCommand* Find(std::string_view name) const;
    // The action of a registered command; an unknown name is a programming error and aborts.
    QAction* Action(std::string_view name) const;
    // Names in the order the commands were registered.
    std::vector<std::string> Names() const;

    void Update(const TMenuState& state);

private:
    std::vector<std::unique_ptr<TCommand>> commands_;
    std::vector<std::string> names_;
    std::map<std::string, TCommand*, std::less<>> byName_;
};
