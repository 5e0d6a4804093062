// Command dispatch: the first word of a statement is Param0.
// Sample source written for the qvxkeywords demo and tests.

String Param0;
String Param1;

bool ExecuteCommand() {
  if (Param0 == "PRINT") { return CmdPrint(); }
  if (Param0 == "LET") { return CmdLet(); }
  if (Param0 == "IF") { return CmdIf(); }
  if (Param0 == "THEN") { return true; }
  if (Param0 == "GOTO") { return CmdGoto(); }
  if (Param0 == "GOSUB") { return CmdGosub(); }
  if (Param0 == "RETURN") { return CmdReturn(); }
  if (Param0 == "FOR") { return CmdFor(); }
  if (Param0 == "NEXT") { return CmdNext(); }
  if (Param0 == "INPUT") { return CmdInput(); }
  if (Param0 == "LIST") { return CmdList(); }
  if (Param0 == "RUN") { return CmdRun(); }
  if (Param0 == "NEW") { return CmdNew(); }
  if (Param0 == "END") { return CmdEnd(); }
  if (Param0 == "DIM") { return CmdDim(); }
  if (Param0 == "PINMODE") { return CmdPinMode(); }
  if (Param0 == "DWRITE") { return CmdDigitalWrite(); }
  if (Param0 == "DELAY") { return CmdDelay(); }
  if (Param0 == "SAVE") { return CmdSave(); }
  if (Param0 == "LOAD") { return CmdLoad(); }
  if (Param0 == "_TRACE") { return CmdTrace(); }  // debugging aid

  // "REM" is handled before the dispatch: Param0 == "REM" never gets here.
  // Written without the blank, this one is not a keyword: Param0=="CLS"
  if (Param0 == "") { return true; }  // an empty statement

  // Very long comparisons leave the name too far behind the marker:
  if (Param0 ==                                                       "TOOFAR") { return false; }
  if (Param0 == "PRINT") { return CmdPrint(); }  // a second spelling path
  return false;
}
