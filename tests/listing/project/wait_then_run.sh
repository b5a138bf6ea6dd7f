#!/bin/sh
# Stands for a machine so busy that the suite takes seconds before it prints anything.
sleep 8
exec "$@"
