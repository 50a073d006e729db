/*
 * Fills an ICT in memory with fixed values, first the fields common to both models and then the
 * block that depends on modelo. It only calls setters: fields not named here keep what ct already
 * held, so number, series and issuer are up to the caller.
 */
#pragma once
// Um CT-e completo para os testes (a conferência do programa passa): o
// rodoviário (57) de SP para o RJ com remetente e destinatário, ou o CT-e OS
// (67) de fretamento; os campos que a tela de edição preenche.
#include "issuing/cte/model.cte.h"

inline void PreencheCTeCompleto(ICT& ct, int modelo)
{
    ct.SetCFOP(QStringLiteral("5353"));
    ct.SetNATOP(QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE"));
    // The first two digits of a municipality code are its state, so code, name and UF must change
    // together: 3550308 is in SP (35), 3304557 in RJ (33).
    ct.SetCMUNENV(3550308);
    ct.SetXMUNENV(QStringLiteral("SAO PAULO"));
    ct.SetUFENV(QStringLiteral("SP"));
    ct.SetCMUNINI(3550308);
    ct.SetXMUNINI(QStringLiteral("SAO PAULO"));
    ct.SetUFINI(QStringLiteral("SP"));
    ct.SetCMUNFIM(3304557);
    ct.SetXMUNFIM(QStringLiteral("RIO DE JANEIRO"));
    ct.SetUFFIM(QStringLiteral("RJ"));
    ct.SetINDIETOMA(2);
    ct.SetTOMA_CNPJCPF(QStringLiteral("11222333000181"));
    ct.SetTOMA_XNOME(QStringLiteral("TOMADOR TESTE SA"));
    ct.SetTOMA_XLGR(QStringLiteral("AV PAULISTA"));
    ct.SetTOMA_NRO(QStringLiteral("1000"));
    ct.SetTOMA_XBAIRRO(QStringLiteral("BELA VISTA"));
    ct.SetTOMA_CMUN(3550308);
    ct.SetTOMA_XMUN(QStringLiteral("SAO PAULO"));
    ct.SetTOMA_UF(QStringLiteral("SP"));
    // The CEP is a number, so its leading zero is lost: 01310-100 becomes 1310100.
    ct.SetTOMA_CEP(1310100);
    ct.SetVTPREST(Currency(1500));
    ct.SetVREC(Currency(1500));
    ct.SetICMS_CST(99);
    ct.SetICMS_INDSN(1);
    // Any value other than 57 takes the CT-e OS branch.
    if (modelo == 57) {
        ct.SetREM_CNPJCPF(QStringLiteral("11222333000181"));
        ct.SetREM_XNOME(QStringLiteral("REMETENTE TESTE SA"));
        ct.SetREM_XLGR(QStringLiteral("AV PAULISTA"));
        ct.SetREM_NRO(QStringLiteral("100"));
        ct.SetREM_XBAIRRO(QStringLiteral("CENTRO"));
        ct.SetREM_CMUN(3550308);
        ct.SetREM_XMUN(QStringLiteral("SAO PAULO"));
        ct.SetREM_UF(QStringLiteral("SP"));
        ct.SetREM_CEP(1310100);
        // Eleven digits, a CPF, while the sender has a fourteen-digit CNPJ, so one document covers
        // both kinds of party.
        ct.SetDEST_CNPJCPF(QStringLiteral("52998224725"));
        ct.SetDEST_XNOME(QStringLiteral("DESTINATARIO PESSOA FISICA"));
        ct.SetDEST_XLGR(QStringLiteral("RUA DO OUVIDOR"));
        ct.SetDEST_NRO(QStringLiteral("50"));
        ct.SetDEST_XBAIRRO(QStringLiteral("CENTRO"));
        ct.SetDEST_CMUN(3304557);
        ct.SetDEST_XMUN(QStringLiteral("RIO DE JANEIRO"));
        ct.SetDEST_UF(QStringLiteral("RJ"));
        ct.SetDEST_CEP(20040030);
        ct.SetPROPRED(QStringLiteral("ELETRONICOS"));
        ct.SetVCARGA(Currency(50000));
    } else {
        ct.SetTPSERV(6);
        ct.SetXDESCSERV(QStringLiteral("FRETAMENTO EVENTUAL"));
        ct.SetQCARGA(Currency(40));
        ct.SetTAF(QStringLiteral("123456789012"));
        ct.SetTPFRETAMENTO(1);
    }
}
