&FILES FILEI='pk.prn','op.prn' KESTRA="kestra.prn" TRNROUTE=route.prn /
&PARMS TITLE='A title' PERIOD=1 ROUTE=2 / ! comment
&K B=127 H=-5 HS(2)=1,2 L8=T L32=.f R=1.5E1,2D0 T1=x TS='ab','c''d',, /
