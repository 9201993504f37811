@echo off
rem wortreg.bat TEXT INDEX: runs wortreg.exe with the rule set beside it.
rem
rem wortreg.exe reads its rules from rules\ below the current folder. This
rem file makes the two file names full paths, changes to its own folder
rem (where wortreg.exe and rules\ stand), runs the program there and passes
rem its exit code on. Quote names that hold blanks:
rem     wortreg "C:\Texte\Mein Buch.txt" "Mein Buch.ndx"
rem An empty name ("") is not counted, as by the program; with other than
rem two names the program shows its own usage message.
setlocal
set "WORTREG_HOME=%~dp0"
set "WORTREG_COUNT=0"
set "WORTREG_TEXT="
set "WORTREG_INDEX="
:next
if [%1]==[] goto run
if "%~1"=="" goto skip
set /a WORTREG_COUNT+=1
if %WORTREG_COUNT%==1 set "WORTREG_TEXT=%~f1"
if %WORTREG_COUNT%==2 set "WORTREG_INDEX=%~f1"
:skip
shift
goto next
:run
pushd "%WORTREG_HOME%"
if %WORTREG_COUNT%==2 goto two
"%WORTREG_HOME%wortreg.exe"
goto done
:two
"%WORTREG_HOME%wortreg.exe" "%WORTREG_TEXT%" "%WORTREG_INDEX%"
:done
set "WORTREG_EXIT=%ERRORLEVEL%"
popd
endlocal & exit /b %WORTREG_EXIT%
