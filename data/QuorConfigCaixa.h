#pragma once
// Frente de caixa: o documento que o caixa emite por padrão (".\Config.ini")
// e o que vai no cupom não fiscal (tabela CONFIG).
#include <QString>

class IConfigCaixa {
public:
    virtual ~IConfigCaixa() = default;

    virtual int GetCaixaEmitirDocumento() = 0;
    virtual void SetCaixaEmitirDocumento(int valor) = 0;
    virtual QString GetCupomMsgInicio() = 0;
    virtual void SetCupomMsgInicio(const QString& valor) = 0;
    virtual QString GetCupomMsgFim() = 0;
    virtual void SetCupomMsgFim(const QString& valor) = 0;
    virtual bool GetCupomImprimeEndereco() = 0;
    virtual void SetCupomImprimeEndereco(bool valor) = 0;
    virtual bool GetCupomDeclaracaoDivida() = 0;
    virtual void SetCupomDeclaracaoDivida(bool valor) = 0;
    virtual bool GetCupomImprimeRecebimento() = 0;
    virtual void SetCupomImprimeRecebimento(bool valor) = 0;
    virtual bool GetCupomImprimeDespesa() = 0;
    virtual void SetCupomImprimeDespesa(bool valor) = 0;
    virtual bool GetCupomComFiscal() = 0;
    virtual void SetCupomComFiscal(bool valor) = 0;
};
