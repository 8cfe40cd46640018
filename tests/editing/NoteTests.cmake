# trelvo_add_test(note_operation_tests ...)
