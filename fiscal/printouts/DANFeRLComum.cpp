/*
 * Holds the decisions and drawing helpers shared by DANFE layouts. The free functions turn the
 * NF-e and the DANFE settings into ready texts and flags without drawing anything. TMontagemDANFe
 * keeps the page set, fonts and line height of one printout, and its helpers draw framed fields
 * and section titles on the caller's bands. On continuous forms these helpers leave out frames and
 * captions and write just the values.
 */
#include "fiscal/printouts/DANFeRLComum.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DANFeRLRetrato.h"

#include <algorithm>

// Works in two passes: first the status decides message, bar and protocol visibility, then the
// emission type fills in the protocol and may override the first pass. Keep that order. A
// cancellation flagged in the component wins over any cStat.
TSituacaoDANFe SituacaoDANFe(TDoxNFeDANFeRL& d, const TNFe& n)
{
    TSituacaoDANFe s;
    const int cStat = n.procNFe.cStat;
    const TDoxTipoEmissao tpEmis = n.Ide.tpEmis;
    s.Barra = d.Cancelada();
    if (n.Ide.tpAmb == TDoxTipoAmbiente::taHomologacao)
        s.Homologacao = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL");
    if (d.Cancelada()) {
        s.XMotivo = s.TextoBarra = QStringLiteral("NF-e CANCELADA");
    } else if (cStat == 0) {
        if (tpEmis == TDoxTipoEmissao::teNormal || tpEmis == TDoxTipoEmissao::teSCAN) {
            s.XMotivo = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
            s.MostraProtocolo = false;
            // Replaces the test-environment text set above, so an unsent test NF-e shows only this
            // one.
            s.Homologacao = QStringLiteral("NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL");
        }
    } else if (cStat == 100 || cStat == 150) {
        s.MostraXMotivo = false;
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        s.XMotivo = s.TextoBarra = QStringLiteral("NF-e CANCELADA");
        s.Barra = true;
    } else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302) {
        s.XMotivo = s.TextoBarra = QStringLiteral("NF-e DENEGADA");
        s.Barra = true;
    } else {
        s.XMotivo = n.procNFe.xMotivo;
        s.MostraProtocolo = false;
    }

    s.LegendaProtocolo = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    const QString dataRecbto = FormatarDataHora(n.procNFe.dhRecbto);
    // Covers each type but the normal one, including SCAN and the SVC types that share the normal
    // protocol path below; the DPEC case may still replace or clear it.
    if (tpEmis != TDoxTipoEmissao::teNormal)
        s.TextoContingencia = QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos");
    switch (tpEmis) {
    case TDoxTipoEmissao::teNormal:
    case TDoxTipoEmissao::teSCAN:
    case TDoxTipoEmissao::teSVCAN:
    case TDoxTipoEmissao::teSVCRS:
    case TDoxTipoEmissao::teSVCSP:
        s.Portal1 = s.Portal2 = s.Portal3 = cStat > 0;
        // A protocol given in the component takes precedence over the one stored in the NF-e.
        s.Protocolo = !d.Protocolo.isEmpty() ? d.Protocolo : n.procNFe.nProt + QLatin1Char(' ') + dataRecbto;
        break;
    case TDoxTipoEmissao::teContingencia:
    case TDoxTipoEmissao::teFSDA:
        s.LegendaProtocolo = QStringLiteral("DADOS DA NF-E");
        s.ChaveFS = GerarChaveContingencia(n);
        s.BarrasFS = true;
        s.Protocolo = FormatarChaveAcesso(s.ChaveFS);
        // Turns the field back on after the status pass may have hidden it, because here it
        // carries the contingency key and not a protocol.
        s.MostraProtocolo = true;
        break;
    case TDoxTipoEmissao::teDPEC:
        s.Portal1 = s.Portal2 = true;
        // Without a protocol in the NF-e the number comes from the component; once there is one,
        // the contingency text is cleared and the usual caption stays.
        if (n.procNFe.nProt.isEmpty()) {
            s.TextoContingencia = QStringLiteral("DANFE impresso em contingência - DPEC regularmente recebida pela Receita "
                                                 "Federal do Brasil");
            s.LegendaProtocolo = QStringLiteral("NÚMERO DE REGISTRO DO EPEC");
            s.Protocolo = d.Protocolo;
        } else {
            s.TextoContingencia.clear();
            s.Protocolo = n.procNFe.nProt + QLatin1Char(' ') + dataRecbto;
        }
        break;
    case TDoxTipoEmissao::teOffLine: break;
    }
    // Independent of the emission type: both the date and the reason must be present.
    if (n.Ide.dhCont.isValid() && !n.Ide.xJust.isEmpty())
        s.LinhaContingencia = QStringLiteral("Data / Hora da entrada em contingência: ") + FormatarDataHora(n.Ide.dhCont) +
                              QStringLiteral(" Motivo contingência: ") + n.Ide.xJust;
    return s;
}

TUnidadeItemDANFe UnidadeItemDANFe(TDoxNFeDANFeRL& d, const TProd& p)
{
    TUnidadeItemDANFe u;
    if (d.ImprimeValor == TImprimirUnidQtdeValor::iuTributavel) {
        u.Unidade = p.uTrib;
        u.Quantidade = d.FormatarQuantidade(p.qTrib.ParaDouble());
        // Both units are printed only when they differ: CX and UN give the pair, while UN and UN
        // fall through to the commercial values alone.
        u.ValorUnitario = d.FormatarValorUnitario(p.vUnTrib);
    } else if (d.ImprimeValor == TImprimirUnidQtdeValor::iuComercialETributavel && p.uCom != p.uTrib) {
        u.Unidade = d.ObterUnidades(p.uCom, p.uTrib);
        u.Quantidade = d.FormatarQuantidades(p.qCom.ParaDouble(), p.qTrib.ParaDouble());
        u.ValorUnitario = d.FormatarValoresUnitarios(p.vUnCom, p.vUnTrib);
    } else {
        u.Unidade = p.uCom;
        u.Quantidade = d.FormatarQuantidade(p.qCom.ParaDouble());
        u.ValorUnitario = d.FormatarValorUnitario(p.vUnCom);
    }
    return u;
}

QString NumeroDANFe(const TNFe& n, bool formatar)
{
    return QStringLiteral("Nº ") + (formatar ? FormatarNumeroDFe(QString::number(n.Ide.nNF)) : QString::number(n.Ide.nNF));
}

QString PesoDANFe(const Currency& v)
{
    // Zero or negative weights give an empty text, which Caixa treats as no value to print.
    return v > Currency() ? FormatarComMascara(v.ParaDouble(), QStringLiteral(",0.000")) : QString();
}

TpcnVersaoDF VersaoLeiauteDANFe(const TNFe& n)
{
    // Tested from the highest version down, so 3.1 stops at ve310 before reaching the 3.0 test.
    // Version 0, not filled in, is caught first; otherwise it would drop to ve200.
    return n.infNFe.Versao >= 4.0 || n.infNFe.Versao == 0 ? TpcnVersaoDF::ve400
           : n.infNFe.Versao >= 3.1                       ? TpcnVersaoDF::ve310
           : n.infNFe.Versao >= 3.0                       ? TpcnVersaoDF::ve300
                                                          : TpcnVersaoDF::ve200;
}

TMontagemDANFe::TMontagemDANFe(TDoxNFeDANFeRL& d, double larguraMm, double alturaMm, double larguraDesenho)
    : D(d), Pg(larguraMm, alturaMm, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior()),
      m_larguraDesenho(larguraDesenho)
{
    W = Pg.LarguraUtil();
    const QString familia = D.Fonte.NomeFamilia();
    Titulo = Fonte(familia, 6, true);
    Legenda = Fonte(familia, 5);
    Dado = Fonte(familia, D.Fonte.TamanhoFonteDemaisCampos, D.Fonte.Negrito);
    // Item text stays in Arial 6 whatever family is configured.
    Item = Fonte(QStringLiteral("Arial"), 6);
    Info = Fonte(familia, D.Fonte.TamanhoFonteInformacoesComplementares);
    // A line height of zero or less means not configured and becomes 30.
    Linha = D.AltLinhaComun > 0 ? D.AltLinhaComun : 30;
    Continuo = D.FormularioContinuo;
}

void TMontagemDANFe::Caixa(TBandaDFe& b, const QString& nome, double x, double y, double w, double h,
    const QString& legenda, const QString& valor, TAlinhamento al) const
{
    if (!Continuo) {
        b.Retangulo(x, y, w, h, 0.5);
        if (!legenda.isEmpty()) b.Texto(QString(), x + 1, y + 1, w - 2, 8, legenda, Legenda);
    }
    if (!valor.isEmpty()) {
        // The width is held at 1 or more, since a box of 4 or narrower would leave nothing or a
        // negative width.
        TObjetoRelatorio& o = b.Texto(nome, x + 2, y + 9, std::max(1.0, w - 4), h - 10, valor, Dado, al);
        o.Vertical = TAlinhamentoVertical::Base;
    }
}

void TMontagemDANFe::TituloSecao(TBandaDFe& b, double y, const QString& texto) const
{
    if (!Continuo) b.Texto(QString(), 0, y, b.Largura, 9, texto, Titulo);
}
