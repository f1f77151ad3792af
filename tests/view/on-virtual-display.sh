#!/bin/sh
# Runs a program on a virtual display of its own, as ctest runs each editor-window test (and
# lists them): xvfb-run picks a free display number and ends the server with the program.
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
