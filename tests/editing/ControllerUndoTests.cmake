# trelvo_add_test(controller_undo_tests ...)
