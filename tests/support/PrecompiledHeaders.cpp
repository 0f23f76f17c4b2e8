// The source of the test folders' precompiled-header targets
// (zv_add_test_pch in cmake/ZvTesting.cmake): the headers are the target's
// own, this file adds nothing to them.
