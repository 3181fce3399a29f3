; QUADRIX control file of the example model
&FILES
  FILEI    = 'trnassign_pk.prn', 'trnassign_op.prn'   ! peak, then off-peak
  KESTRA   = 'linesum.rpt'
  TRNROUTE = 'nodevols.rpt'
  TRNXFER  = 'xfers.rpt'
/
&PARMS
  TITLE = 'Example model: base-year transit assignment summary'
  PERIOD = 1, USERCLASS = 3, ROUTE = 0
/
