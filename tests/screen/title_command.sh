#!/usr/bin/env bash
# TITLE and WINDOW "title" in a real console: TITLE replaces the base title for good (also
# from a batch file), WINDOW "title" in a batch file holds only while the file runs, and a
# program run directly or with START /WAIT sees the base title joined with its command.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
cp "$bin/showtitle.exe" .
printf '@echo off\r\nwindow "Batch Own"\r\necho in=[%%_wintitle]\r\n' > own.btm
printf '@echo off\r\ntitle From Batch\r\n' > base.btm
screen_start 100 40 wine64 "$bin/kiv.exe"
screen_wait '^\[.*\]$' 30 || exit 1
title() { tm display -p -t t '#{pane_title}'; }
expect_title() {
  local i
  for ((i = 0; i < 50; i++)); do
    [ "$(title)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "title is '$(title)', expected '$1'"
  exit 1
}
send 'title  Hello World ' Enter
expect_title 'Hello World'
send 'own' Enter
screen_wait '^in=\[Batch Own\]$' || exit 1
expect_title 'Hello World'
send 'showtitle' Enter
screen_wait '^title=\[Hello World - showtitle\]$' || exit 1
send 'start /b /wait showtitle' Enter
screen_wait_count '^title=\[Hello World - showtitle\]$' 2 || exit 1
expect_title 'Hello World'
send 'base' Enter
expect_title 'From Batch'
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
