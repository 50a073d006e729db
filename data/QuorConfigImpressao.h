/*
 * Abstract contract for printing preferences: implementations supply the values, and callers
 * depend only on these getter and setter pairs. The settings fall into receipt printer, DANFCe
 * destination, label and page layout groups, but nothing in the interface links them, so a caller
 * that needs a consistent set must read or write the related values itself.
 */
#pragma once
// Impressão: a impressora térmica do caixa e as etiquetas (".\Config.ini"),
// o papel do DANFCe (tabela CONFIG) e o logotipo do DANFE.
#include <QString>

class IConfigImpressao {
public:
    // Lets an owner holding only an IConfigImpressao pointer destroy the concrete object
    // correctly.
    virtual ~IConfigImpressao() = default;

    virtual QString GetTermicaImpressora() = 0;
    virtual void SetTermicaImpressora(const QString& valor) = 0;
    virtual int GetTermicaColunas() = 0;
    virtual void SetTermicaColunas(int valor) = 0;
    virtual bool GetTermicaCortaPapel() = 0;
    virtual void SetTermicaCortaPapel(bool valor) = 0;
    virtual bool GetTermicaCondensada() = 0;
    virtual void SetTermicaCondensada(bool valor) = 0;
    virtual int GetTermicaLinhasInicio() = 0;
    virtual void SetTermicaLinhasInicio(int valor) = 0;
    virtual int GetTermicaLinhasFim() = 0;
    virtual void SetTermicaLinhasFim(int valor) = 0;
    virtual bool GetTermicaAbrirGaveta() = 0;
    virtual void SetTermicaAbrirGaveta(bool valor) = 0;
    virtual bool GetTermicaSemAcento() = 0;
    virtual void SetTermicaSemAcento(bool valor) = 0;
    // Para onde vai o DANFCe da NFC-e autorizada: 0 impressora térmica do
    // caixa, 1 impressora do sistema, 2 visualizar e salvar o PDF.
    virtual int GetDANFCeSaida() = 0;
    // The parameter is a plain int, so the compiler accepts values outside 0 to 2; callers should
    // pass one of the three codes listed above.
    virtual void SetDANFCeSaida(int valor) = 0;
    virtual int GetEtiquetaModelo() = 0;
    virtual void SetEtiquetaModelo(int valor) = 0;
    virtual QString GetEtiquetaImpressora() = 0;
    virtual void SetEtiquetaImpressora(const QString& valor) = 0;
    virtual QString GetEtiquetaPapel() = 0;
    virtual void SetEtiquetaPapel(const QString& valor) = 0;
    // The type is signed, so it can carry a shift in either direction along the axis.
    virtual int GetEtiquetaAjusteX() = 0;
    virtual void SetEtiquetaAjusteX(int valor) = 0;
    virtual int GetEtiquetaAjusteY() = 0;
    virtual void SetEtiquetaAjusteY(int valor) = 0;
    virtual bool GetEtiquetaAbaTopo() = 0;
    virtual void SetEtiquetaAbaTopo(bool valor) = 0;
    virtual QString GetNFLogoNFe() = 0;
    virtual void SetNFLogoNFe(const QString& valor) = 0;
    virtual int GetNFCupomLargura() = 0;
    virtual void SetNFCupomLargura(int valor) = 0;
    // The four margins and the width are separate calls, so changing the layout means setting them
    // one by one.
    virtual int GetNFCupomMargEsq() = 0;
    virtual void SetNFCupomMargEsq(int valor) = 0;
    virtual int GetNFCupomMargCima() = 0;
    virtual void SetNFCupomMargCima(int valor) = 0;
    virtual int GetNFCupomMargDir() = 0;
    virtual void SetNFCupomMargDir(int valor) = 0;
    virtual int GetNFCupomMargBaixo() = 0;
    virtual void SetNFCupomMargBaixo(int valor) = 0;
};
