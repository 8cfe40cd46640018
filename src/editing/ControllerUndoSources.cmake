# controller operations (6.2), undo (6.4), editor commands
