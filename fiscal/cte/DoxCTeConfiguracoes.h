#pragma once
// Configurações do componente de CT-e: a árvore comum com a parte geral
// (tipo de documento e versão do leiaute) e a parte de arquivos (pastas de
// CT-e, inutilizações e eventos, regras de gravação) estendidas.
#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxDFeConfiguracoes.h"

#include <QDate>
#include <QString>

namespace cte {

class TGeralConfCTe : public TGeralConf {
public:
    explicit TGeralConfCTe(TConfiguracoes* configuracoes);

    void Assign(const TGeralConf& origem) override;
    void GravarIni(TArquivoIni& ini) const override;
    void LerIni(const TArquivoIni& ini) override;

    TModeloCTe ModeloDF() const { return m_ModeloDF; }
    void SetModeloDF(TModeloCTe valor);
    // 57 (CT-e e simplificado), 64 (GTV-e) ou 67 (CT-e OS).
    int ModeloDFCodigo() const { return m_ModeloDFCodigo; }
    TVersaoCTe VersaoDF() const { return m_VersaoDF; }
    void SetVersaoDF(TVersaoCTe v) { m_VersaoDF = v; }

private:
    TModeloCTe m_ModeloDF = TModeloCTe::moCTe;
    int m_ModeloDFCodigo = 57;
    TVersaoCTe m_VersaoDF = TVersaoCTe::ve400;
};

class TArquivosConfCTe : public TArquivosConf {
public:
    explicit TArquivosConfCTe(TConfiguracoes* configuracoes);

    void Assign(const TArquivosConf& origem) override;
    void GravarIni(TArquivoIni& ini) const override;
    void LerIni(const TArquivoIni& ini) override;

    // Pasta dos CT-e: modelo 0 = o do componente ("CTe" sem componente), 57
    // "CTe", 64 "GTVe", 67 "CTeOS", outro número = sem modelo.
    QString GetPathCTe(const QDate& data = QDate(), const QString& CNPJ = QString(), const QString& IE = QString(),
        int modelo = 0);
    // Pasta das inutilizações (literal "Inu").
    QString GetPathInu(const QDate& data = QDate(), const QString& CNPJ = QString(), const QString& IE = QString());
    // Pasta dos eventos (literal "Evento"; com AdicionarLiteral, mais uma pasta
    // com o nome do tipo de evento); criada quando não existe.
    QString GetPathEvento(TDoxTipoEvento tipoEvento, const QString& CNPJ = QString(), const QString& IE = QString(),
        const QDate& data = QDate());

    bool EmissaoPathCTe() const { return m_EmissaoPathCTe; }
    void SetEmissaoPathCTe(bool v) { m_EmissaoPathCTe = v; }
    bool SalvarEvento() const { return m_SalvarEvento; }
    void SetSalvarEvento(bool v) { m_SalvarEvento = v; }
    bool SalvarApenasCTeProcessados() const { return m_SalvarApenasCTeProcessados; }
    void SetSalvarApenasCTeProcessados(bool v) { m_SalvarApenasCTeProcessados = v; }
    bool NormatizarMunicipios() const { return m_NormatizarMunicipios; }
    void SetNormatizarMunicipios(bool v) { m_NormatizarMunicipios = v; }
    QString PathCTe() const { return m_PathCTe; }
    void SetPathCTe(const QString& v) { m_PathCTe = v; }
    QString PathInu() const { return m_PathInu; }
    void SetPathInu(const QString& v) { m_PathInu = v; }
    QString PathEvento() const { return m_PathEvento; }
    void SetPathEvento(const QString& v) { m_PathEvento = v; }
    QString PathArquivoMunicipios() const { return m_PathArquivoMunicipios; }
    void SetPathArquivoMunicipios(const QString& v) { m_PathArquivoMunicipios = v; }

private:
    bool m_EmissaoPathCTe = false;
    bool m_SalvarEvento = false;
    bool m_SalvarApenasCTeProcessados = false;
    bool m_NormatizarMunicipios = false;
    QString m_PathCTe;
    QString m_PathInu;
    QString m_PathEvento;
    QString m_PathArquivoMunicipios;
};

class TConfiguracoesCTe : public TConfiguracoes {
public:
    explicit TConfiguracoesCTe(TDoxDFe* owner = nullptr);

    TGeralConfCTe& Geral() { return static_cast<TGeralConfCTe&>(TConfiguracoes::Geral()); }
    const TGeralConfCTe& Geral() const { return static_cast<const TGeralConfCTe&>(TConfiguracoes::Geral()); }
    TArquivosConfCTe& Arquivos() { return static_cast<TArquivosConfCTe&>(TConfiguracoes::Arquivos()); }
    const TArquivosConfCTe& Arquivos() const
    {
        return static_cast<const TArquivosConfCTe&>(TConfiguracoes::Arquivos());
    }

protected:
    std::unique_ptr<TGeralConf> CreateGeralConf() override;
    std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};

} // namespace cte
