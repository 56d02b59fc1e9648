@ECHO OFF
REM IMFAX.BAT: the fax part of an InterMail system's batch chain, whole.
REM ZFAX receives the fax, FAXCRIER announces it (inbound history, last
REM caller, a netmail to you with the fax attached), every errorlevel that
REM can follow goes to a label below, and the file ends where it started:
REM on the mailer's drive and directory, back to the mailer.
REM
REM How the mailer gets here: how InterMail hands a fax call over (an
REM errorlevel it ends with for a fax call, or a batch file it runs) and
REM where you set that up: see your InterMail manual. This file fits both:
REM  - run by the mailer, it ends and the mailer takes over again;
REM  - for an errorlevel, the batch that starts InterMail calls this file
REM    for it and starts InterMail again:
REM        :START
REM        IM
REM        IF ERRORLEVEL 90 GOTO FAX     (90: the fax errorlevel you set)
REM        ...
REM        :FAX
REM        CALL C:\IM\BIN\IMFAX.BAT %1 %2 %3
REM        GOTO START
REM
REM The parameters: %3 goes to ZFAX's /C: switch, as in ZFAX's own example
REM for FrontDoor; what InterMail passes in %1 to %3 and what ZFAX makes of
REM /C: are your mailer's and ZFAX's business (see their manuals).
REM FAXCRIER's: D:\ZFAX is the directory of ZFAX.CFG (the fax directory,
REM its log, INFAX\ and TEMP\ come from there); -IM serves InterMail even
REM where FD is set too; -H puts the fax into InterMail's inbound history
REM once, -L makes it the last caller, -N writes the netmail into
REM InterMail's netmail folder. FAXCRIER.TXT has
REM every switch and errorlevel.
REM
REM Change to your system: the paths (C:\IM, C:\IM\BIN, D:\ZFAX) and the
REM log below. On a system with several lines set TASK to the line's
REM number (SET TASK=1) before InterMail starts; for the last caller's time
REM set TZ (SET TZ=CET-1; FAXCRIER.TXT lists the names).

REM InterMail's system directory: FAXCRIER reads its FD.SYS there.
SET IM=C:\IM
REM One line for each fax call: the label it reached and what it means.
SET FAXLOG=C:\IM\FAXCRIER.LOG

D:
CD \ZFAX
ZFAX rf /C:%3
REM LEVEL254 ends with errorlevel 254, which FAXCRIER never ends with: a
REM 254 after the next line means that DOS could not load FAXCRIER.EXE.
C:\IM\BIN\LEVEL254
C:\IM\BIN\FAXCRIER D:\ZFAX -IM -H -L -N
REM IF ERRORLEVEL n holds for n and every higher code: highest first.
IF ERRORLEVEL 255 GOTO FAXBREAK
IF ERRORLEVEL 254 GOTO FAXNOLOAD
IF ERRORLEVEL 253 GOTO FAXMEMORY
IF ERRORLEVEL 252 GOTO FAXCPU
IF ERRORLEVEL 251 GOTO FAXNONUM
IF ERRORLEVEL 164 GOTO FAXERROR
IF ERRORLEVEL 163 GOTO FAXSEEN
IF ERRORLEVEL 162 GOTO FAXLOCKED
IF ERRORLEVEL 9 GOTO FAXERROR
IF ERRORLEVEL 8 GOTO FAXNOLOAD
IF ERRORLEVEL 6 GOTO FAXERROR
IF ERRORLEVEL 5 GOTO FAXEMPTY
IF ERRORLEVEL 4 GOTO FAXGONE
IF ERRORLEVEL 3 GOTO FAXERROR
IF ERRORLEVEL 2 GOTO FAXNOFILE
IF ERRORLEVEL 1 GOTO FAXSETUP

:FAXSENT
REM 0: the fax is announced: history, last caller and netmail written.
ECHO FAXSENT 0: the fax is announced>>%FAXLOG%
GOTO FAXDONE

:FAXBREAK
REM 255: Ctrl-Break ended the run, or the netmail's header could not be
REM written ("Fehler beim Schreiben!", a full disk); no netmail is left.
ECHO FAXBREAK 255: broken off or the netmail not written>>%FAXLOG%
GOTO FAXDONE

:FAXNOLOAD
REM 254 (from LEVEL254): DOS could not load FAXCRIER.EXE at all, with
REM too little memory free for the part DOS loads (about 9 KiB, the
REM start-up, which reads the rest of the program from its file itself);
REM 8: the same where DOS says so with its error 8 (FreeDOS). Nothing was
REM touched. Free conventional memory (load drivers high, fewer TSRs).
ECHO FAXNOLOAD: DOS could not load FAXCRIER.EXE (memory)>>%FAXLOG%
GOTO FAXDONE

:FAXMEMORY
REM 253: FAXCRIER.EXE was loaded but has too little conventional memory
REM free to run ("FaxCrier needs N KiB of conventional memory, M KiB are
REM free"); nothing was touched. Load drivers high or leave a TSR out.
ECHO FAXMEMORY 253: too little conventional memory>>%FAXLOG%
GOTO FAXDONE

:FAXCPU
REM 252: no 386, or DOS runs in virtual-8086 mode with neither VCPI nor
REM DPMI (a memory manager loaded with VCPI off); nothing was touched.
REM Load the memory manager with VCPI, or a DPMI host, or leave it out.
ECHO FAXCPU 252: no 386, or V86 mode without VCPI or DPMI>>%FAXLOG%
GOTO FAXDONE

:FAXNONUM
REM 251: InterMail's netmail folder has no free message number (1 to
REM 32767 are all taken); nothing was written into it.
ECHO FAXNONUM 251: no free netmail number>>%FAXLOG%
GOTO FAXDONE

:FAXERROR
REM A run-time error: the code is its number and the screen shows
REM "Runtime error NNN at SSSS:OOOO." and what failed on which file:
REM 3 a directory is missing (such as D:\ZFAX\TEMP), 100 a file shorter
REM than it must be, 101 the disk is full, 103 the netmail could not be
REM created in the netmail folder (missing or refused), 200 to 216 the
REM program itself failed (report it with FAXCRIER's version).
ECHO FAXERROR: a run-time error; the screen says which>>%FAXLOG%
GOTO FAXDONE

:FAXSEEN
REM 163: the newest fax of ZFAXIN.LOG stands in the inbound history
REM already, announced by an earlier run ("Announced before: nothing
REM written"): this call brought no new fax. Nothing was written.
ECHO FAXSEEN 163: announced before, nothing written>>%FAXLOG%
GOTO FAXDONE

:FAXLOCKED
REM 162: ZFAX.CFG or ZFAXIN.LOG (or the report of this task) stayed
REM locked by another program for about 15 seconds.
ECHO FAXLOCKED 162: the ZFAX files stayed locked>>%FAXLOG%
GOTO FAXDONE

:FAXEMPTY
REM 5: ZFAXIN.LOG holds no fax yet: ZFAX has received none so far.
ECHO FAXEMPTY 5: the fax log holds no fax yet>>%FAXLOG%
GOTO FAXDONE

:FAXGONE
REM 4: ZFAX.CFG or ZFAXIN.LOG vanished before it could be opened.
ECHO FAXGONE 4: ZFAX.CFG or ZFAXIN.LOG vanished>>%FAXLOG%
GOTO FAXDONE

:FAXNOFILE
REM 2: the fax that the log names is not in D:\ZFAX\INFAX.
ECHO FAXNOFILE 2: the fax file is not in INFAX>>%FAXLOG%
GOTO FAXDONE

:FAXSETUP
REM 1: a file is missing or not what it must be: ZFAX.CFG, ZFAXIN.LOG,
REM InterMail's FD.SYS or system directory (IM). Or INBOUND.HIS or
REM LASTCALL.IM (INBn.HIS, LASTCn.IM with a task) is missing or unusable:
REM that entry was left out, the netmail and the other entry were written.
ECHO FAXSETUP 1: a file is missing; the screen says which>>%FAXLOG%

:FAXDONE
REM Back to the mailer: its drive and directory, and the end of this file
REM hands over to InterMail, or to the batch that called this file.
SET FAXLOG=
C:
CD \IM
