/*
 * Ties each command to a Qt action and keeps the commands in a container that finds them by name.
 * Triggering an action runs the command's Execute, while Update carries its rules over to the
 * action.
 */
#include "command.h"

#include "mainform.h"

#include <QAction>
#include <QKeySequence>

TCommand::TCommand(TMainForm& main, const QString& text, const QKeySequence& shortcut)
    : main_(main), action_(new QAction(text, &main)) {
    if (!shortcut.isEmpty())
        action_->setShortcut(shortcut);
    // The action is also the context object, so the connection ends when the destructor deletes
    // it.
    QObject::connect(action_, &QAction::triggered, action_, [this] { Execute(); });
}

TCommand::TCommand(TMainForm& main, const QString& text) : TCommand(main, text, QKeySequence()) {}

TCommand::~TCommand() {
    delete action_;
}

void TCommand::Update(const TMenuState& state) {
    action_->setVisible(Visible(state));
    action_->setEnabled(Enabled(state));
    // Without a value the check mark is left as it is.
    if (const std::optional<bool> checked = Checked())
        action_->setChecked(*checked);
}

TCommand* TCommandContainer::Find(std::string_view name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

QAction* TCommandContainer::Action(std::string_view name) const {
    TCommand* command = Find(name);
    if (!command)
        qFatal("No command named \"%.*s\"", int(name.size()), name.data());
    return command->Action();
}

std::vector<std::string> TCommandContainer::Names() const {
    return names_;
}

void TCommandContainer::Update(const TMenuState& state) {
    for (const auto& command : commands_)
        command->Update(state);
}

TCommand& TCommandContainer::Add(std::string_view name, std::unique_ptr<TCommand> command) {
    // Stops the program before anything is stored.
    if (Find(name))
        qFatal("Command \"%.*s\" registered twice", int(name.size()), name.data());
    command->Action()->setObjectName(QString::fromUtf8(name.data(), qsizetype(name.size())));
    // The map only borrows the pointer, taken before the move below; commands_ owns the command.
    byName_.emplace(std::string(name), command.get());
    names_.emplace_back(name);
    commands_.push_back(std::move(command));
    return *commands_.back();
}
