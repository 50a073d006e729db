#include "issuing/mdfe/controller.mdf.h"

#include "app/QuorCore.h"
#include "fiscal/bridge/QuorDox.h"
#include "issuing/mdfe/model.mdf.h"

namespace {

std::shared_ptr<IPonteMDF>& Ponte()
{
    static std::shared_ptr<IPonteMDF> ponte;
    return ponte;
}

std::shared_ptr<IJanelaMDF>& Janela()
{
    static std::shared_ptr<IJanelaMDF> janela;
    return janela;
}

// A ponte do programa: as operações do MDF-e do Dox.
class TPonteMDFDox final : public IPonteMDF {
public:
    bool TransmiteMDFe(int id, TRetornoMDF& retorno) override { return Dox->TransmiteMDFe(id, retorno); }
    bool ConsultaMDFe(int id, TRetornoMDF& retorno, QString& mensagem) override
    {
        return Dox->ConsultaMDFe(id, retorno, mensagem);
    }
    bool CancelaMDFe(int id, const QString& justificativa, QString& mensagem) override
    {
        return Dox->CancelaMDFe(id, justificativa, mensagem);
    }
    bool EncerraMDFe(int id, int cUF, const QDateTime& data, int cMun, QString& mensagem) override
    {
        return Dox->EncerraMDFe(id, cUF, data, cMun, mensagem);
    }
    bool ImprimeMDFe(int id, QString& mensagem) override { return Dox->ImprimeMDFe(id, mensagem); }
    bool ExportaMDFe(int id, const QString& pasta, QString& mensagem) override
    {
        return Dox->ExportaMDFe(id, pasta, mensagem);
    }
    bool ImprimeEventoMDFe(int id, int idEvento, int tipo, QString& mensagem) override
    {
        return Dox->ImprimeEventoMDFe(id, idEvento, tipo, mensagem);
    }
    bool ExportaEventoMDFe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        return Dox->ExportaEventoMDFe(id, idEvento, tipo, pasta, mensagem);
    }
};

class TMDFController final : public IMDFController {
public:
    void AbreLista() override
    {
        if (Janela()) Janela()->AbreTela(44, FID, FModo);
    }
    void AbreCadastro() override
    {
        if (Janela()) Janela()->AbreTela(45, FID, FModo);
    }
    IMDFController& Modo(int modo) override
    {
        FModo = modo;
        return *this;
    }
    IMDFController& ID(int id) override
    {
        FID = id;
        return *this;
    }
    IMDFController& MDF(std::shared_ptr<IMDF> mdf) override
    {
        FMDF = std::move(mdf);
        return *this;
    }
    bool salvar(int& id) override { return NovoMDFModel()->Modo(1).MDF(FMDF).salvar(id); }
    bool salvar() override { return NovoMDFModel()->Modo(FModo).MDF(FMDF).salvar(); }
    bool Exclui(int) override { return false; }
    bool Transmite(int) override { return false; }
    bool Imprime(int) override { return false; }
    bool Exporta(int) override { return false; }
    bool ImportaXMLs() override { return false; }
    bool ImprimeEvento(int, int, int) override { return false; }
    bool ExportaEvento(int, int, int) override { return false; }
    bool Consulta(int) override { return false; }
    bool Cancela(int) override { return false; }
    bool Encerra(int) override { return false; }
    bool Clona(int, int&) override { return false; }

private:
    int FModo = 0;
    int FID = 0;
    std::shared_ptr<IMDF> FMDF;
};

} // namespace

void DefinePonteMDF(std::shared_ptr<IPonteMDF> ponte)
{
    Ponte() = std::move(ponte);
}

void DefineJanelaMDF(std::shared_ptr<IJanelaMDF> janela)
{
    Janela() = std::move(janela);
}

std::shared_ptr<IPonteMDF> PonteMDF()
{
    if (Ponte()) return Ponte();
    if (!Dox) return nullptr;
    return std::make_shared<TPonteMDFDox>();
}

std::shared_ptr<IJanelaMDF> JanelaMDF()
{
    return Janela();
}

std::shared_ptr<IMDFController> NovoMDFController()
{
    return std::make_shared<TMDFController>();
}
