@echo off
rem Starts the workbench with the folder "Spiel" beside this file as its game folder.
start "" /D "%~dp0Spiel" "%~dp0spielleiter.exe"
