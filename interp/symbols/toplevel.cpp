// Start-up, the read-eval-print loop and the two ends of the program.
#include "symbols/toplevel.h"

#include <cstdio>
#include <cstring>

#include "eval/context.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "host/console.h"
#include "host/files.h"
#include "host/system.h"
#include "memory/alloc.h"
#include "memory/image.h"
#include "memory/node_reserve.h"
#include "streams/load.h"
#include "streams/stream.h"
#include "symbols/command_line.h"
#include "symbols/symbol_table.h"
#include "symbols/system_symbols.h"
#include "syntax/reader.h"

jmp_buf top_level_restart;
bool restart_is_fatal = true;

namespace {

// Files the program left open are flushed too, as the host would at exit.
void close_transcript() {
  close_file(transcript_file);
  transcript_file = nullptr;
  fflush(nullptr);
}

void open_transcript(const char* name) {
  transcript_file = open_text_file(name, "w");
  if (!transcript_file) {
    text_to_stdout("error: can't open transcript file: ");
    text_to_stdout(name);
  }
}

// The native stack that deeper interpreter stacks can fill: a level of Lisp recursion takes
// under a kilobyte of native stack (several in a sanitizer build), and the default stacks hold
// about 70 levels. Beyond what the host grants, the stack guard still reports an overflow.
uint64_t native_stack_for(int32_t factor) {
  return factor > 1 ? (uint64_t{8} + static_cast<uint64_t>(factor)) << 20 : 0;
}

void reset_after_transfer() {
  set_sym_value(s_EVALHOOK, NIL);
  set_sym_value(s_APPLYHOOK, NIL);
  trace_indent = 0;
  break_level = 0;
  flush_console_input();
}

void set_history(Node* sym, Node* value) { set_sym_value(sym, value); }

// An error has landed here with no input read since the last one: the top level could not get
// as far as reading, and would fail the same way for ever. It takes the console streams back;
// when it had them already, it drops a line of console input, so that each such round uses up
// input and the end of input ends the program.
void make_progress() {
  if (restore_console_streams()) return;
  int c;
  do c = console_get_char();
  while (c >= 0 && c != '\n');
  if (c < 0) normal_exit();
}

[[noreturn]] void read_eval_print(Node** expr) {
  ContextFrame top;
  begin_context(&top, CTX_TOP_LEVEL, s_T);
  static int64_t input_seen;  // static: it changes after the resumption point is set
  input_seen = input_count;
  if (int landed = RESUME_POINT(top)) {
    reset_after_transfer();
    prompt_read_overflowed = false;
    if (landed == CTX_BREAK && input_count == input_seen) make_progress();
    input_seen = input_count;
  }
  for (;;) {
    text_to_stdout("> ");
    if (!read_at_prompt(stdin_stream(), expr)) break;
    Node* value = eval_recorded(*expr);
    print_to_stdout(value);
  }
  end_context(&top);
  normal_exit();
}

}  // namespace

bool read_at_prompt(Node* stream, Node** expr) {
  reading_at_prompt = true;
  bool read = read_expression(stream, expr);
  end_prompt_read();
  prompt_read_overflowed = false;  // an overflow caught inside the read is not the prompt's
  return read;
}

Node* eval_recorded(Node* expr) {
  set_history(s_PLUS3, sym_value(s_PLUS2));
  set_history(s_PLUS2, sym_value(s_PLUS));
  set_history(s_PLUS, sym_value(s_MINUS));
  set_history(s_MINUS, expr);
  Node* value = eval(expr);
  set_history(s_STAR3, sym_value(s_STAR2));
  set_history(s_STAR2, sym_value(s_STAR));
  set_history(s_STAR, value);
  return value;
}

void fatal_error(const char* message) {
  console_flush_output();
  char text[160];
  snprintf(text, sizeof text, "error: %s\n", message);
  FILE* saved = transcript_file;
  transcript_file = nullptr;
  for (const char* p = text; *p; ++p) console_put_char(stdout, *p);
  transcript_file = saved;
  close_transcript();
  host_exit(0);
}

void normal_exit() {
  close_transcript();
  host_exit(0);
}

void init_interpreter() {
  init_stack_guard();
  init_memory();
  init_evaluator();
  break_level = 0;
  context_top = nullptr;
}

int norvo_main(int argc, char** argv) {
  CommandLine options = scan_command_line(argc, argv);
  stack_factor = options.stack_factor;
  host_reserve_native_stack(native_stack_for(stack_factor));
  host_start("NORVO version 2.0");
  init_interpreter();

  // Initialisation: anything that unwinds here, or a restore, is fatal.
  static ContextFrame init;
  begin_context(&init, CTX_TOP_LEVEL, s_T);
  if (RESUME_POINT(init)) fatal_error("fatal initialization error");
  restart_is_fatal = true;
  if (setjmp(top_level_restart)) {
    if (restart_is_fatal) fatal_error("RESTORE not allowed during initialization");
    context_top = nullptr;
    static Node* restarted_expr;
    protect(&restarted_expr);
    read_eval_print(&restarted_expr);
  }
  if (!restore_startup_workspace("norvo.wks")) build_fresh_workspace();
  end_context(&init);

  static Node* expr;
  protect(&expr);
  static ContextFrame startup;
  begin_context(&startup, CTX_TOP_LEVEL, s_T);
  if (!RESUME_POINT(startup)) {
    if (options.transcript) open_transcript(options.transcript);
    load_file("init.lsp", true, false);
    for (int i = 1; i < argc; ++i) {
      if (argv[i][0] == '-') continue;
      if (!load_file(argv[i], true, options.print_loaded))
        lisp_error("can't load file", make_string(argv[i]));
    }
  } else {
    reset_after_transfer();
  }
  end_context(&startup);
  restart_is_fatal = false;
  read_eval_print(&expr);
}
